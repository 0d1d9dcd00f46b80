#include "app/echolist/echo_list_screens.h"

#include <algorithm>

#include "network/screen_layout.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::echolist {
namespace {

void DrawWideFrame(console::Console& console, int top, int bottom) {
  ui::DrawFrame(console, {.top = top,
                          .bottom = bottom,
                          .left = network::kEchoListFrameColumn,
                          .inner_width = network::kEchoListFrameInnerWidth});
}

void DrawRuleAndShade(console::Console& console) {
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 3);
}

// The wide frame over rows 4 to 22 with the two header lines: what every page begins with.
void DrawPage(console::Console& console, const network::NetworkSettings& settings) {
  DrawWideFrame(console, 4, 22);
  ui::SetColour(console, ui::kPlain);
  console.Locate(5, network::kEchoListTextColumn);
  console.Print(settings.Expand(network::kEchoListHeaderText), true);
  console.Locate(6, network::kEchoListTextColumn);
  console.Print(std::string(56, '_'), true);
}

void WaitAtPrompt(console::Console& console, int row, int column, std::string_view prompt) {
  ui::SetColour(console, ui::kText);
  ui::PrintAt(console, row, column, prompt);
  console.WaitKey();  // any key; it is not used
}

}  // namespace

void ViewEchoList(console::Console& console, const std::vector<network::EchoListEntry>& entries,
                  const network::NetworkSettings& settings) {
  DrawRuleAndShade(console);
  for (std::size_t first = 0; first < entries.size(); first += kEntriesPerPage) {
    DrawPage(console, settings);
    ui::SetColour(console, ui::kPlain);
    const std::size_t last = std::min(entries.size(), first + kEntriesPerPage);
    for (std::size_t i = first; i < last; ++i) {
      console.Locate(kFirstEntryRow + static_cast<int>(i - first), network::kEchoListTextColumn);
      console.Print(network::PrintOutLine(entries[i]), true);
    }
    WaitAtPrompt(console, 21, 26, "   Press any key to continue.");
  }
  DrawPage(console, settings);
  WaitAtPrompt(console, 21, 18, "  END OF LIST     Press any key to continue.");
}

void PrintEchoList(console::Console& console, const std::vector<network::EchoListEntry>& entries) {
  for (const network::EchoListEntry& entry : entries)
    console.PrintToPrinter(network::PrintOutLine(entry), true);
  console.FinishPrintOut();
  DrawRuleAndShade(console);
  DrawWideFrame(console, 4, 11);
  WaitAtPrompt(console, 10, 18, "           Press any key to continue.");
}

void ShowPrintingUnavailable(console::Console& console) {
  DrawRuleAndShade(console);
  DrawWideFrame(console, 4, 11);
  ui::SetColour(console, ui::kPlain);
  ui::PrintAt(console, 6, 18, "      The echo list is not printed online.");
  ui::PrintAt(console, 7, 18, "  View Echo List shows it, page by page.");
  WaitAtPrompt(console, 10, 18, "           Press any key to continue.");
}

}  // namespace kelvor::echolist
