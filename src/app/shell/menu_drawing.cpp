#include "app/shell/menu_drawing.h"

#include <algorithm>

#include "network/screen_layout.h"
#include "ui/drawing.h"

namespace kelvor::shell {

using ui::DrawMenuBar;
using ui::MenuTitle;

using network::kGeneratorColumn;
using network::kGeneratorText;
using network::kTitleColumn;
using network::kTitleText;
using ui::PrintAt;

namespace {

// Colours, foreground then background.
constexpr int kPlainFg = 3, kPlainBg = 0;        // a plain title or item
constexpr int kSelectedFg = 1, kSelectedBg = 7;  // a selected drop-down item
constexpr int kBoxFg = 11, kBoxBg = 0;           // drop-down boxes
constexpr int kShadeFg = 7, kShadeBg = 0;
constexpr int kTitleBlockFg = 0, kTitleBlockBg = 7;

void SetColourFor(console::Console& console, bool on, int on_fg, int on_bg) {
  if (on) {
    console.SetColour(on_fg, on_bg);
  } else {
    console.SetColour(kPlainFg, kPlainBg);
  }
}

void PrintItem(console::Console& console, int row, int column, std::string_view text,
               bool selected) {
  SetColourFor(console, selected, kSelectedFg, kSelectedBg);
  PrintAt(console, row, column, text);
}

void DrawBox(console::Console& console, int column, std::string_view top, std::string_view inner,
             std::string_view bottom) {
  console.SetColour(kBoxFg, kBoxBg);
  PrintAt(console, 3, column, top);
  PrintAt(console, 4, column, inner);
  PrintAt(console, 5, column, inner);
  PrintAt(console, 6, column, bottom);
}

}  // namespace

void DrawMainScreen(console::Console& console, const network::NetworkSettings& settings) {
  DrawMenuBar(console, MenuTitle::EnterYourInfo);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 20);
  console.SetColour(kTitleBlockFg, kTitleBlockBg);
  const std::string title = settings.Expand(kTitleText);
  const bool centred = settings.network_name.has_value();
  console.Locate(12, centred ? network::CentredColumn(title.size()) : kTitleColumn);
  console.Print(title, true);
  PrintAt(console, 13, centred ? network::CentredColumn(kGeneratorText.size()) : kGeneratorColumn,
          kGeneratorText);
  console.Locate(22, network::kMainScreenCreditColumn);
  console.Print(network::CreditLine(settings), true);
}

void DrawBeginMenu(console::Console& console, BeginMenuItem selected) {
  DrawMenuBar(console, MenuTitle::EnterYourInfo);
  DrawBox(console, 5, "╒═════════╕", "│         │", "╘═════════╛");
  PrintItem(console, 4, 6, " Begin   ", selected == BeginMenuItem::Begin);
  PrintItem(console, 5, 6, " Exit    ", selected == BeginMenuItem::Exit);
}

void SelectBeginItem(console::Console& console, BeginMenuItem selected) {
  PrintItem(console, 4, 6, " Begin   ", selected == BeginMenuItem::Begin);
  PrintItem(console, 5, 6, " Exit    ", selected == BeginMenuItem::Exit);
  if (selected == BeginMenuItem::Exit) console.SetColour(kShadeFg, kShadeBg);
}

void DrawEchosMenu(console::Console& console) {
  DrawBox(console, 35, "╒══════════════════╕", "│                  │", "╘══════════════════╛");
  DrawMenuBar(console, MenuTitle::Echos);
  PrintItem(console, 4, 36, " View Echo List   ", true);
  PrintItem(console, 5, 36, " Print Echo List  ", false);
}

void OpenEchosMenu(console::Console& console) {
  DrawMenuBar(console, MenuTitle::Echos);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 4);
  DrawEchosMenu(console);
}

void SelectEchosItem(console::Console& console, EchosMenuItem selected) {
  PrintItem(console, 4, 36, " View Echo List   ", selected == EchosMenuItem::View);
  PrintItem(console, 5, 36, " Print Echo List  ", selected == EchosMenuItem::Print);
}

void DrawExitTitle(console::Console& console) {
  DrawMenuBar(console, MenuTitle::Exit);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 6);
}

}  // namespace kelvor::shell
