#pragma once

#include <optional>
#include <string>

#include "app/shell/entry_point.h"
#include "console/console.h"
#include "network/network_settings.h"

namespace kelvor::shell {

// Where a key leads from a menu state; nullopt: the key beeps and the state waits again.
std::optional<EntryPoint> MenuTransition(MenuState state, const std::string& key);

// Makes an entry point's drawing and returns the state it then waits in, or nullopt for the
// entry points that are not menu waits.
std::optional<MenuState> DrawEntryPoint(console::Console& console,
                                        const network::NetworkSettings& settings, EntryPoint entry);

// Waits in a menu state until a key leads somewhere; every other key beeps once.
EntryPoint WaitInMenu(console::Console& console, MenuState state);

}  // namespace kelvor::shell
