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
  EntryForm,        // the applicant's details, then the confirmation
  ApplicationFile,  // the confirmed details written to the application file
  ViewEchoList,     // the echo list on the screen, page by page
  PrintEchoList,    // the echo list to the printer
  ExitScreen,       // the closing screen, then the end
};

// The five key-wait states of the menus.
enum class MenuState { BeginItem, ExitItem, ViewEchoItem, PrintEchoItem, ExitTitle };

}  // namespace kelvor::shell
