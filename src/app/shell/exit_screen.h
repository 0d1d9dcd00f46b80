#pragma once

#include <string_view>

#include "app/form/applicant_record.h"
#include "console/console.h"
#include "network/network_settings.h"

namespace kelvor::shell {

// The closing screen: thanks, the reminder naming the application file, the credit line,
// and in a network that takes applications by binkp the command that sends the file (with
// the program's name as called, `program`); then the program ends with the screen left
// standing.
[[noreturn]] void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                                 const network::NetworkSettings& settings,
                                 std::string_view program = "kelvor");

}  // namespace kelvor::shell
