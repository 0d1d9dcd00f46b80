#include "app/shell/closing_parts.h"

#include "network/screen_layout.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::shell {

void DrawThanks(console::Console& console, const network::NetworkSettings& settings) {
  console.ClearScreen();
  ui::SetColour(console, ui::kThanks);
  console.Print(" ", true);
  console.Locate(10, network::kExitScreenColumn);
  console.Print(settings.Expand(network::kThanksText), true);
  ui::PrintAt(console, 11, network::kExitScreenColumn, "         I am sure you will enjoy it!");
}

void DrawClosingCredit(console::Console& console, const network::NetworkSettings& settings) {
  ui::SetColour(console, ui::kText);
  console.Locate(19, network::kExitScreenColumn);
  console.Print(network::CreditLine(settings), true);
}

}  // namespace kelvor::shell
