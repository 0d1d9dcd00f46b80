#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "shell/network_settings.h"

// The drawings of the menu shell: menu bar, rule, shaded rows, main screen, drop-downs.
// Every text ends with a line end, so each leaves the cursor in column 1 below its last text.
namespace kelvor::shell {

enum class MenuTitle { EnterYourInfo, Echos, Exit };
enum class BeginMenuItem { Begin, Exit };
enum class EchosMenuItem { View, Print };

void DrawMenuBar(console::Console& console, MenuTitle highlight);
void DrawRule(console::Console& console);
void ShadeRows(console::Console& console, int first, int count);
void DrawMainScreen(console::Console& console, const NetworkSettings& settings);
void DrawBeginMenu(console::Console& console, BeginMenuItem selected);
void SelectBeginItem(console::Console& console, BeginMenuItem selected);
void DrawEchosMenu(console::Console& console);
void OpenEchosMenu(console::Console& console);
void SelectEchosItem(console::Console& console, EchosMenuItem selected);
void DrawExitTitle(console::Console& console);

// The title block of the main screen. As written, with the token, its texts stand at these
// columns; with a network name they are centred on the 80 columns.
inline constexpr std::string_view kTitleText = " <YOURNET> Application ";
inline constexpr std::string_view kGeneratorText = "  Generator  ";
inline constexpr int kTitleColumn = 27;
inline constexpr int kGeneratorColumn = 32;

// The column from which a text of this width stands centred on the 80 columns.
int CentredColumn(std::size_t width);

// " KELVOR Application Creator - ", the author, one blank; on the main screen from this
// column, where it must end by column 78.
std::string CreditLine(const NetworkSettings& settings);
inline constexpr int kMainScreenCreditColumn = 16;

// Prints a UTF-8 source text as code page 437 at a place, with a line end.
void PrintAt(console::Console& console, int row, int column, std::string_view utf8);

}  // namespace kelvor::shell
