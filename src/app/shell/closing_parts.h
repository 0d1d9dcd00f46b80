#pragma once

#include "console/console.h"
#include "network/network_settings.h"

// What the closing screens share, offline and online.
namespace kelvor::shell {

// The cleared screen with the thanks on rows 10 and 11; the cursor below them.
void DrawThanks(console::Console& console, const network::NetworkSettings& settings);

// The author credit line on row 19.
void DrawClosingCredit(console::Console& console, const network::NetworkSettings& settings);

}  // namespace kelvor::shell
