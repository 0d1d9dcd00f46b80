#pragma once

namespace kelvor::shell {

// The places control continues at. Each screen sequence runs to its end and names the next.
enum class EntryPoint {
  kStart,
  kMainScreen,
  kBeginMenu,
  kExitItemSelected,
  kEchosMenu,
  kEchosDropDown,
  kPrintItemSelected,
  kExitTitleSelected,
  kEntryForm,        // the applicant's details, then the confirmation
  kApplicationFile,  // the confirmed details written to the application file
  kViewEchoList,     // the echo list on the screen, page by page
  kPrintEchoList,    // the echo list to the printer
  kExitScreen,       // the closing screen, then the end
};

// The five key-wait states of the menus.
enum class MenuState { kBeginItem, kExitItem, kViewEchoItem, kPrintEchoItem, kExitTitle };

}  // namespace kelvor::shell
