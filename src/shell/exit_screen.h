#pragma once

#include "console/console.h"
#include "form/applicant_record.h"
#include "shell/network_settings.h"

namespace kelvor::shell {

// The closing screen: thanks, the reminder naming the application file, the credit line;
// then the program ends with the screen left standing.
[[noreturn]] void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                                 const NetworkSettings& settings);

}  // namespace kelvor::shell
