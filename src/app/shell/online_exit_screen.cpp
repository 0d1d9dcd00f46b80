#include "app/shell/online_exit_screen.h"

#include "app/shell/closing_parts.h"
#include "network/screen_layout.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::shell {

void ShowOnlineExitScreen(console::Console& console, const std::optional<std::string>& receipt,
                          const network::NetworkSettings& settings, bool wait_for_key) {
  DrawThanks(console, settings);
  ui::SetColour(console, ui::kPlain);
  if (receipt) {
    ui::PrintAt(console, 13, network::kExitScreenColumn,
                "   Your application has reached the echo coordinator;");
    console.Locate(14, network::kExitScreenColumn);
    console.Print("   its receipt code is ", false);
    console.Print(*receipt, false);
    console.Print(".", true);
  } else {
    ui::PrintAt(console, 13, network::kExitScreenColumn,
                "   No application was sent: none was confirmed.");
    ui::PrintAt(console, 14, network::kExitScreenColumn,
                "   Call again whenever you are ready to apply.");
  }
  DrawClosingCredit(console, settings);
  if (wait_for_key) {
    ui::SetColour(console, ui::kText);
    ui::PrintAt(console, 21, network::kExitScreenColumn, "   Press any key to return to the BBS.");
    console.WaitKey();
  }
  console.EndProgram();
}

}  // namespace kelvor::shell
