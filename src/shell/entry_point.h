#pragma once

namespace kelvor::shell {

// The places control continues at. Each screen sequence runs to its end and names the next.
enum class EntryPoint {
  Start,
  MainScreen,
  BeginMenu,
  ExitItemSelected,
  EchosMenu,
  EchosDropDown,
  PrintItemSelected,
  ExitTitleSelected,
  ExitScreen,
};

// The five key-wait states of the menus.
enum class MenuState { BeginItem, ExitItem, ViewEchoItem, PrintEchoItem, ExitTitle };

}  // namespace kelvor::shell
