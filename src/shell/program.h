#pragma once

#include "console/console.h"
#include "shell/network_profile.h"

namespace kelvor::shell {

// Runs the program from its start to its end and returns the exit status.
int RunProgram(console::Console& console, const NetworkProfile& profile);

}  // namespace kelvor::shell
