#include "ui/menu_bar.h"

#include <string_view>

#include "ui/drawing.h"

namespace kelvor::ui {
namespace {

constexpr int kHighlightFg = 1, kHighlightBg = 3;  // a highlighted title
constexpr int kPlainFg = 3, kPlainBg = 0;          // a plain title

void PrintTitle(console::Console& console, int column, std::string_view text, bool highlighted) {
  if (highlighted) {
    console.SetColour(kHighlightFg, kHighlightBg);
  } else {
    console.SetColour(kPlainFg, kPlainBg);
  }
  PrintAt(console, 2, column, text);
}

}  // namespace

void DrawMenuBar(console::Console& console, MenuTitle highlight) {
  PrintTitle(console, 5, " Enter Your Info ", highlight == MenuTitle::EnterYourInfo);
  PrintTitle(console, 35, " Echos ", highlight == MenuTitle::Echos);
  PrintTitle(console, 58, " Exit ", highlight == MenuTitle::Exit);
}

}  // namespace kelvor::ui
