#include "app/shell/menu_drawing.h"

#include <algorithm>

#include "network/screen_layout.h"
#include "ui/colours.h"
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

void PrintItem(console::Console& console, int row, int column, std::string_view text,
               bool selected) {
  ui::SetColour(console, selected ? ui::kSelectedItem : ui::kPlain);
  PrintAt(console, row, column, text);
}

// A drop-down's box: from the rule's row, room for two items.
void DrawBox(console::Console& console, int column, int inner_width) {
  ui::DrawFrame(console, {.top = 3, .bottom = 6, .left = column, .inner_width = inner_width});
}

}  // namespace

void DrawMainScreen(console::Console& console, const network::NetworkSettings& settings) {
  DrawMenuBar(console, MenuTitle::kEnterYourInfo);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 20);
  ui::SetColour(console, ui::kTitleBlock);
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
  DrawMenuBar(console, MenuTitle::kEnterYourInfo);
  DrawBox(console, 5, 9);
  PrintItem(console, 4, 6, " Begin   ", selected == BeginMenuItem::kBegin);
  PrintItem(console, 5, 6, " Exit    ", selected == BeginMenuItem::kExit);
}

void SelectBeginItem(console::Console& console, BeginMenuItem selected) {
  PrintItem(console, 4, 6, " Begin   ", selected == BeginMenuItem::kBegin);
  PrintItem(console, 5, 6, " Exit    ", selected == BeginMenuItem::kExit);
  if (selected == BeginMenuItem::kExit) ui::SetColour(console, ui::kShade);
}

void DrawEchosMenu(console::Console& console) {
  DrawBox(console, 35, 18);
  DrawMenuBar(console, MenuTitle::kEchos);
  PrintItem(console, 4, 36, " View Echo List   ", true);
  PrintItem(console, 5, 36, " Print Echo List  ", false);
}

void OpenEchosMenu(console::Console& console) {
  DrawMenuBar(console, MenuTitle::kEchos);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 4);
  DrawEchosMenu(console);
}

void SelectEchosItem(console::Console& console, EchosMenuItem selected) {
  PrintItem(console, 4, 36, " View Echo List   ", selected == EchosMenuItem::kView);
  PrintItem(console, 5, 36, " Print Echo List  ", selected == EchosMenuItem::kPrint);
}

void DrawExitTitle(console::Console& console) {
  DrawMenuBar(console, MenuTitle::kExit);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 6);
}

}  // namespace kelvor::shell
