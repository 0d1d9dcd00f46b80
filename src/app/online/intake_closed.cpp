#include "app/online/intake_closed.h"

#include "console/program_end.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::online {

void EndIntakeClosed(console::Console& console, const std::optional<std::string>& kept_receipt,
                     bool wait_for_key) {
  console.ClearScreen();
  ui::SetColour(console, ui::kThanks);
  ui::PrintAt(console, 11, 18, "   The echo coordinator cannot take applications now.");
  ui::SetColour(console, ui::kPlain);
  if (kept_receipt) {
    console.Locate(13, 18);
    console.Print("   Your earlier application stays: receipt ", false);
    console.Print(*kept_receipt, false);
    console.Print(".", true);
  }
  ui::PrintAt(console, 14, 18, "   Please call again later.");
  ui::SetColour(console, ui::kText);
  if (wait_for_key) {
    ui::PrintAt(console, 21, 18, "   Press any key to return to the BBS.");
    console.WaitKey();
  }
  console.EndProgram(console::kExitFailure);
}

}  // namespace kelvor::online
