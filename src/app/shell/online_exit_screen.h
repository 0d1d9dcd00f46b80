#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "network/network_settings.h"

namespace kelvor::shell {

// The closing screen of an online session: the thanks, then that the application has reached
// the coordinator under stored_name (code page 437), or that none was sent; the credit line.
// Then the session ends with the screen left standing.
[[noreturn]] void ShowOnlineExitScreen(console::Console& console,
                                       const std::optional<std::string>& stored_name,
                                       const network::NetworkSettings& settings);

}  // namespace kelvor::shell
