#pragma once

#include <string_view>

#include "console/console.h"
#include "network/network_profile.h"

namespace kelvor::shell {

// Runs the program from its start to its end and returns the exit status. program: its name
// as called, for the closing screen's command line.
int RunProgram(console::Console& console, const network::NetworkProfile& profile,
               std::string_view program = "kelvor");

}  // namespace kelvor::shell
