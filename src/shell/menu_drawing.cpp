#include "shell/menu_drawing.h"

#include <algorithm>

#include "console/cp437.h"

namespace kelvor::shell {
namespace {

// Colours, foreground then background.
constexpr int kHighlightFg = 1, kHighlightBg = 3;  // a highlighted title
constexpr int kPlainFg = 3, kPlainBg = 0;          // a plain title or item
constexpr int kSelectedFg = 1, kSelectedBg = 7;    // a selected drop-down item
constexpr int kBoxFg = 11, kBoxBg = 0;             // drop-down boxes
constexpr int kRuleFg = 1, kRuleBg = 0;
constexpr int kShadeFg = 7, kShadeBg = 0;
constexpr int kTitleBlockFg = 0, kTitleBlockBg = 7;

void SetColourFor(console::Console& console, bool on, int on_fg, int on_bg) {
  if (on) {
    console.SetColour(on_fg, on_bg);
  } else {
    console.SetColour(kPlainFg, kPlainBg);
  }
}

void PrintTitle(console::Console& console, int column, std::string_view text, bool highlighted) {
  SetColourFor(console, highlighted, kHighlightFg, kHighlightBg);
  PrintAt(console, 2, column, text);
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

void PrintAt(console::Console& console, int row, int column, std::string_view utf8) {
  console.Locate(row, column);
  console.Print(cp437::FromUtf8(utf8), true);
}

int CentredColumn(std::size_t width) {
  constexpr std::size_t kScreenWidth = 80;
  return 1 + static_cast<int>((kScreenWidth - std::min(width, kScreenWidth)) / 2);
}

std::string CreditLine(const NetworkSettings& settings) {
  return " KELVOR Application Creator - " + settings.credit_author + " ";
}

void DrawMenuBar(console::Console& console, MenuTitle highlight) {
  PrintTitle(console, 5, " Enter Your Info ", highlight == MenuTitle::EnterYourInfo);
  PrintTitle(console, 35, " Echos ", highlight == MenuTitle::Echos);
  PrintTitle(console, 58, " Exit ", highlight == MenuTitle::Exit);
}

void DrawRule(console::Console& console) {
  console.SetColour(kRuleFg, kRuleBg);
  console.Locate(3, 1);
  console.Print(console.Repeat(78, "\xCD"), true);
}

void ShadeRows(console::Console& console, int first, int count) {
  console.SetColour(kShadeFg, kShadeBg);
  console.Locate(first, 1);
  for (int i = 0; i < count; ++i) console.Print(console.Repeat(78, "\xB1"), true);
}

void DrawMainScreen(console::Console& console, const NetworkSettings& settings) {
  DrawMenuBar(console, MenuTitle::EnterYourInfo);
  DrawRule(console);
  ShadeRows(console, 4, 20);
  console.SetColour(kTitleBlockFg, kTitleBlockBg);
  const std::string title = settings.Expand(kTitleText);
  const bool centred = settings.network_name.has_value();
  console.Locate(12, centred ? CentredColumn(title.size()) : kTitleColumn);
  console.Print(title, true);
  PrintAt(console, 13, centred ? CentredColumn(kGeneratorText.size()) : kGeneratorColumn,
          kGeneratorText);
  console.Locate(22, kMainScreenCreditColumn);
  console.Print(CreditLine(settings), true);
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
  DrawRule(console);
  ShadeRows(console, 4, 4);
  DrawEchosMenu(console);
}

void SelectEchosItem(console::Console& console, EchosMenuItem selected) {
  PrintItem(console, 4, 36, " View Echo List   ", selected == EchosMenuItem::View);
  PrintItem(console, 5, 36, " Print Echo List  ", selected == EchosMenuItem::Print);
}

void DrawExitTitle(console::Console& console) {
  DrawMenuBar(console, MenuTitle::Exit);
  DrawRule(console);
  ShadeRows(console, 4, 6);
}

}  // namespace kelvor::shell
