#include "app/errors/error_handler.h"

#include "console/line_editor.h"
#include "console/program_end.h"

namespace kelvor::errors {
namespace {

constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kRed = 4;
// The program numbers none of its steps.
constexpr int kErrorLine = 0;

}  // namespace

void InstallErrorHandler(console::Console& console) {
  console.InstallErrorHandler(HandleError);
}

void HandleError(console::Console& console, int number) {
  switch (number) {
    case kDeviceFault:
      console.SetForeground(kRed);
      console.Print("", true);
      console::InputLine(console, "Please check that the printer is on, and press Enter.");
      return;
    case kOutOfPaper:
      console::InputLine(console, "Please put paper in the printer and press Enter.");
      return;
    default:
      console.Print("Unexpected error code ", false);
      console.PrintNumber(number, false);
      console.Print("at ", false);
      console.PrintNumber(kErrorLine, true);
      // A failed run must not read as success to whoever started it.
      console.EndProgram(console::kExitFailure);
  }
}

}  // namespace kelvor::errors
