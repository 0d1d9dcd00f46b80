#include "shell/exit_screen.h"

#include "shell/menu_drawing.h"

namespace kelvor::shell {

void ShowExitScreen(console::Console& console, const form::ApplicantRecord& record,
                    const NetworkSettings& settings) {
  const std::string file_name = form::ApplicationFileName(record);
  console.ClearScreen();
  console.SetColour(14, 0);
  console.Print(" ", true);
  console.Locate(10, 18);
  console.Print(settings.Expand("        Thank you for joining <YOURNET>"), true);
  PrintAt(console, 11, 18, "         I am sure you will enjoy it!");
  console.SetColour(3, 0);
  console.Locate(13, 18);
  console.Print("   Don't forget to send the ", false);
  console.Print(file_name, false);
  console.Print(" file", true);
  PrintAt(console, 14, 18, " that was just created in this directory back to");
  console.Locate(15, 18);
  console.Print(settings.Expand("       <NECs BBS> at <NECs Nodenumber>."), true);
  console.SetColour(7, 0);
  console.Locate(19, 18);
  console.Print(CreditLine(settings), true);
  console.EndProgram();
}

}  // namespace kelvor::shell
