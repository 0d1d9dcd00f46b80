#include "shell/exit_screen.h"

#include "shell/menu_drawing.h"

namespace kelvor::shell {

void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                    const NetworkSettings& settings) {
  const std::string file_name = form::ApplicationFileName(record);
  console.ClearScreen();
  console.SetColour(14, 0);
  console.Print(" ", true);
  console.Locate(10, kExitScreenColumn);
  console.Print(settings.Expand(kThanksText), true);
  PrintAt(console, 11, kExitScreenColumn, "         I am sure you will enjoy it!");
  console.SetColour(3, 0);
  console.Locate(13, kExitScreenColumn);
  console.Print("   Don't forget to send the ", false);
  console.Print(file_name, false);
  console.Print(" file", true);
  PrintAt(console, 14, kExitScreenColumn, " that was just created in this directory back to");
  console.Locate(15, kExitScreenColumn);
  console.Print(settings.Expand(kSendBackText), true);
  console.SetColour(7, 0);
  console.Locate(19, kExitScreenColumn);
  console.Print(CreditLine(settings), true);
  console.EndProgram();
}

}  // namespace kelvor::shell
