#include "ui/menu_bar.h"

#include <string_view>

#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::ui {
namespace {

void PrintTitle(console::Console& console, int column, std::string_view text, bool highlighted) {
  SetColour(console, highlighted ? kHighlightedTitle : kPlain);
  PrintAt(console, 2, column, text);
}

}  // namespace

void DrawMenuBar(console::Console& console, MenuTitle highlight) {
  PrintTitle(console, 5, " Enter Your Info ", highlight == MenuTitle::kEnterYourInfo);
  PrintTitle(console, 35, " Echos ", highlight == MenuTitle::kEchos);
  PrintTitle(console, 58, " Exit ", highlight == MenuTitle::kExit);
}

}  // namespace kelvor::ui
