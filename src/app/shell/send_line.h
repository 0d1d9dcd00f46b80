#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/form/applicant_record.h"
#include "network/network_settings.h"

namespace kelvor::shell {

// The text of the line a network that takes applications by binkp adds below the closing
// screen: the command that sends the application file now ("To send it now: kelvor-example
// --send SMITH.APP"), with the file's name as the file system stores it, each word quoted
// for the shell where it needs that. program: the program's name as it was called (UTF-8).
// In code page 437; nullopt where the network takes applications by other means, or where
// no file can have that name (no last name, or one the name checks refuse).
std::optional<std::string> SendCommandLine(std::string_view program,
                                           const form::ApplicantRecord& record,
                                           const network::NetworkSettings& settings);

}  // namespace kelvor::shell
