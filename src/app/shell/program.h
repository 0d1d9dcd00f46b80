#pragma once

#include <string_view>

#include "app/online/online_session.h"
#include "console/console.h"
#include "network/network_profile.h"

namespace kelvor::shell {

// Runs the program from its start to its end and returns the exit status. program: its name
// as called, for the closing screen's command line. With online, as an online session (the
// console's files are then online->files).
int RunProgram(console::Console& console, const network::NetworkProfile& profile,
               std::string_view program = "kelvor", online::OnlineSession* online = nullptr);

}  // namespace kelvor::shell
