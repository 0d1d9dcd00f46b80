#pragma once

#include "console/console.h"
#include "network/network_settings.h"
#include "ui/menu_bar.h"

// The drawings of the menu shell: menu bar, main screen, drop-downs.
// Every text ends with a line end, so each leaves the cursor in column 1 below its last text.
namespace kelvor::shell {

enum class BeginMenuItem { kBegin, kExit };
enum class EchosMenuItem { kView, kPrint };

void DrawMainScreen(console::Console& console, const network::NetworkSettings& settings);
void DrawBeginMenu(console::Console& console, BeginMenuItem selected);
void SelectBeginItem(console::Console& console, BeginMenuItem selected);
void DrawEchosMenu(console::Console& console);
void OpenEchosMenu(console::Console& console);
void SelectEchosItem(console::Console& console, EchosMenuItem selected);
void DrawExitTitle(console::Console& console);

}  // namespace kelvor::shell
