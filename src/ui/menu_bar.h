#pragma once

#include "console/console.h"

namespace kelvor::ui {

enum class MenuTitle { kEnterYourInfo, kEchos, kExit };

// The three titles of row 2, the one given highlighted: every screen under the menu bar
// starts from it.
void DrawMenuBar(console::Console& console, MenuTitle highlight);

}  // namespace kelvor::ui
