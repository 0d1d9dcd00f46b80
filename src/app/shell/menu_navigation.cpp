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
    {MenuState::BeginItem, kBeep, EntryPoint::ExitItemSelected, EntryPoint::ExitTitleSelected,
     EntryPoint::EchosMenu, EntryPoint::EntryForm},
    {MenuState::ExitItem, EntryPoint::BeginMenu, kBeep, EntryPoint::ExitTitleSelected,
     EntryPoint::EchosMenu, EntryPoint::ExitScreen},
    {MenuState::ViewEchoItem, kBeep, EntryPoint::PrintItemSelected, EntryPoint::MainScreen,
     EntryPoint::ExitTitleSelected, EntryPoint::ViewEchoList},
    {MenuState::PrintEchoItem, EntryPoint::EchosMenu, kBeep, EntryPoint::MainScreen,
     EntryPoint::ExitTitleSelected, EntryPoint::PrintEchoList},
    {MenuState::ExitTitle, kBeep, kBeep, EntryPoint::EchosDropDown, EntryPoint::BeginMenu,
     EntryPoint::ExitScreen},
}};

}  // namespace

Move MenuTransition(MenuState state, const std::string& key) {
  for (const StateKeys& row : kMenuKeys) {
    if (row.state != state) continue;
    if (key == keys::kUp) return row.up;
    if (key == keys::kDown) return row.down;
    if (key == keys::kLeft) return row.left;
    if (key == keys::kRight) return row.right;
    if (key == keys::kEnter) return row.enter;
  }
  return kBeep;
}

std::optional<MenuState> DrawEntryPoint(console::Console& console,
                                        const network::NetworkSettings& settings,
                                        EntryPoint entry) {
  switch (entry) {
    case EntryPoint::Start:
      console.ClearScreen();
      DrawMainScreen(console, settings);
      DrawBeginMenu(console, BeginMenuItem::Begin);
      return MenuState::BeginItem;
    case EntryPoint::MainScreen:
      DrawMainScreen(console, settings);
      DrawBeginMenu(console, BeginMenuItem::Begin);
      return MenuState::BeginItem;
    case EntryPoint::BeginMenu:
      DrawBeginMenu(console, BeginMenuItem::Begin);
      return MenuState::BeginItem;
    case EntryPoint::ExitItemSelected:
      SelectBeginItem(console, BeginMenuItem::Exit);
      return MenuState::ExitItem;
    case EntryPoint::EchosMenu:
      OpenEchosMenu(console);
      return MenuState::ViewEchoItem;
    case EntryPoint::EchosDropDown:
      DrawEchosMenu(console);
      return MenuState::ViewEchoItem;
    case EntryPoint::PrintItemSelected:
      SelectEchosItem(console, EchosMenuItem::Print);
      return MenuState::PrintEchoItem;
    case EntryPoint::ExitTitleSelected:
      DrawExitTitle(console);
      return MenuState::ExitTitle;
    case EntryPoint::EntryForm:
    case EntryPoint::ApplicationFile:
    case EntryPoint::ViewEchoList:
    case EntryPoint::PrintEchoList:
    case EntryPoint::ExitScreen:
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
