#include "app/shell/exit_screen.h"

#include "app/shell/closing_parts.h"
#include "app/shell/send_line.h"
#include "network/screen_layout.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::shell {

void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                    const network::NetworkSettings& settings, std::string_view program) {
  const std::string file_name = form::ApplicationFileName(record);
  DrawThanks(console, settings);
  ui::SetColour(console, ui::kPlain);
  console.Locate(13, network::kExitScreenColumn);
  console.Print("   Don't forget to send the ", false);
  console.Print(file_name, false);
  console.Print(" file", true);
  ui::PrintAt(console, 14, network::kExitScreenColumn,
              " that was just created in this directory back to");
  console.Locate(15, network::kExitScreenColumn);
  console.Print(settings.Expand(network::kSendBackText), true);
  DrawClosingCredit(console, settings);
  if (const auto send_line = SendCommandLine(program, record, settings)) {
    // On the row below, from the texts' column where it fits there.
    const bool fits = network::kExitScreenColumn - 1 + send_line->size() <= network::kScreenWidth;
    console.Locate(20, fits ? network::kExitScreenColumn : 1);
    console.Print(*send_line, true);
  }
  console.EndProgram();
}

}  // namespace kelvor::shell
