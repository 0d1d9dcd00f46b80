#include "app/errors/error_handler.h"

#include "console/line_editor.h"
#include "console/program_end.h"
#include "ui/colours.h"

namespace kelvor::errors {
namespace {

// The program numbers none of its steps.
constexpr int kErrorLine = 0;

}  // namespace

void InstallErrorHandler(console::Console& console) {
  console.InstallErrorHandler(HandleError);
}

void HandleError(console::Console& console, console::ErrorCode code) {
  switch (code) {
    case console::ErrorCode::kDeviceFault:
      ui::SetForeground(console, ui::Colour::kRed);
      console.Print("", true);
      console::InputLine(console, "Please check that the printer is on, and press Enter.");
      return;
    case console::ErrorCode::kOutOfPaper:
      console::InputLine(console, "Please put paper in the printer and press Enter.");
      return;
    default:
      console.Print("Unexpected error code ", false);
      console.PrintNumber(console::ErrorNumber(code), false);
      console.Print("at ", false);
      console.PrintNumber(kErrorLine, true);
      // A failed run must not read as success to whoever started it.
      console.EndProgram(console::kExitFailure);
  }
}

}  // namespace kelvor::errors
