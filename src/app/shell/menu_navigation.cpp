#include "app/shell/menu_navigation.h"

#include <array>

#include "app/shell/menu_drawing.h"
#include "console/key_strings.h"

namespace kelvor::shell {
namespace {

using Move = std::optional<EntryPoint>;
constexpr Move kBeep = std::nullopt;

struct StateKeys {
  MenuState state;
  Move up, down, left, right, enter;
};

// The menu key table.
constexpr std::array<StateKeys, 5> kMenuKeys = {{
    {MenuState::kBeginItem, kBeep, EntryPoint::kExitItemSelected, EntryPoint::kExitTitleSelected,
     EntryPoint::kEchosMenu, EntryPoint::kEntryForm},
    {MenuState::kExitItem, EntryPoint::kBeginMenu, kBeep, EntryPoint::kExitTitleSelected,
     EntryPoint::kEchosMenu, EntryPoint::kExitScreen},
    {MenuState::kViewEchoItem, kBeep, EntryPoint::kPrintItemSelected, EntryPoint::kMainScreen,
     EntryPoint::kExitTitleSelected, EntryPoint::kViewEchoList},
    {MenuState::kPrintEchoItem, EntryPoint::kEchosMenu, kBeep, EntryPoint::kMainScreen,
     EntryPoint::kExitTitleSelected, EntryPoint::kPrintEchoList},
    {MenuState::kExitTitle, kBeep, kBeep, EntryPoint::kEchosDropDown, EntryPoint::kBeginMenu,
     EntryPoint::kExitScreen},
}};

}  // namespace

Move MenuTransition(MenuState state, const std::string& key) {
  for (const StateKeys& row : kMenuKeys) {
    if (row.state != state) continue;
    if (key == console::keys::kUp) return row.up;
    if (key == console::keys::kDown) return row.down;
    if (key == console::keys::kLeft) return row.left;
    if (key == console::keys::kRight) return row.right;
    if (key == console::keys::kEnter) return row.enter;
  }
  return kBeep;
}

std::optional<MenuState> DrawEntryPoint(console::Console& console,
                                        const network::NetworkSettings& settings,
                                        EntryPoint entry) {
  switch (entry) {
    case EntryPoint::kStart:
      console.ClearScreen();
      DrawMainScreen(console, settings);
      DrawBeginMenu(console, BeginMenuItem::kBegin);
      return MenuState::kBeginItem;
    case EntryPoint::kMainScreen:
      DrawMainScreen(console, settings);
      DrawBeginMenu(console, BeginMenuItem::kBegin);
      return MenuState::kBeginItem;
    case EntryPoint::kBeginMenu:
      DrawBeginMenu(console, BeginMenuItem::kBegin);
      return MenuState::kBeginItem;
    case EntryPoint::kExitItemSelected:
      SelectBeginItem(console, BeginMenuItem::kExit);
      return MenuState::kExitItem;
    case EntryPoint::kEchosMenu:
      OpenEchosMenu(console);
      return MenuState::kViewEchoItem;
    case EntryPoint::kEchosDropDown:
      DrawEchosMenu(console);
      return MenuState::kViewEchoItem;
    case EntryPoint::kPrintItemSelected:
      SelectEchosItem(console, EchosMenuItem::kPrint);
      return MenuState::kPrintEchoItem;
    case EntryPoint::kExitTitleSelected:
      DrawExitTitle(console);
      return MenuState::kExitTitle;
    case EntryPoint::kEntryForm:
    case EntryPoint::kApplicationFile:
    case EntryPoint::kViewEchoList:
    case EntryPoint::kPrintEchoList:
    case EntryPoint::kExitScreen:
      return std::nullopt;
  }
  return std::nullopt;
}

EntryPoint WaitInMenu(console::Console& console, MenuState state) {
  for (;;) {
    if (const Move move = MenuTransition(state, console.WaitKey())) return *move;
    console.Beep();
  }
}

}  // namespace kelvor::shell
