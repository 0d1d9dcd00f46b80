#include "app/online/idle_end.h"

#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::online {

void EndIdleSession(console::Console& console) {
  console.ClearScreen();
  ui::SetColour(console, ui::kThanks);
  ui::PrintAt(console, 11, 18, "   No key has come for a long while,");
  ui::PrintAt(console, 12, 18, "   so this session has ended.");
  ui::SetColour(console, ui::kPlain);
  ui::PrintAt(console, 14, 18, "   Call again whenever you are ready to apply.");
  ui::SetColour(console, ui::kText);
  console.EndProgram();
}

}  // namespace kelvor::online
