#pragma once

#include "console/console.h"
#include "network/network_profile.h"

namespace kelvor::shell {

// Runs the program from its start to its end and returns the exit status.
int RunProgram(console::Console& console, const network::NetworkProfile& profile);

}  // namespace kelvor::shell
