#pragma once

#include <string_view>

#include "console/console.h"
#include "form/applicant_record.h"
#include "shell/network_settings.h"

namespace kelvor::shell {

// The exit screen's texts stand from this column, each with the rest of its row; two of them
// carry tokens.
inline constexpr int kExitScreenColumn = 18;
inline constexpr std::string_view kThanksText = "        Thank you for joining <YOURNET>";
inline constexpr std::string_view kSendBackText = "       <NECs BBS> at <NECs Nodenumber>.";

// The closing screen: thanks, the reminder naming the application file, the credit line;
// then the program ends with the screen left standing.
[[noreturn]] void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                                 const NetworkSettings& settings);

}  // namespace kelvor::shell
