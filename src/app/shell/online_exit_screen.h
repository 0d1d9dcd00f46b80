#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "network/network_settings.h"

namespace kelvor::shell {

// The closing screen of an online session: the thanks, then that the application has reached
// the coordinator, with its receipt code for the caller to quote (and nothing of the name it
// is stored under, which would tell of other applications), or that none was sent; the credit
// line. With wait_for_key (a BBS's door, whose screen the BBS clears once it ends), a prompt
// below and a key waited for. Then the session ends with the screen left standing.
[[noreturn]] void ShowOnlineExitScreen(console::Console& console,
                                       const std::optional<std::string>& receipt,
                                       const network::NetworkSettings& settings,
                                       bool wait_for_key = false);

}  // namespace kelvor::shell
