#include "app/online/time_limit_end.h"

#include "ui/colours.h"
#include "ui/drawing.h"

namespace kelvor::online {
namespace {

std::string Counted(long long count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

std::string TimeLimitText(std::chrono::milliseconds limit) {
  if (limit.count() % std::chrono::milliseconds(std::chrono::minutes(1)).count() == 0) {
    return Counted(std::chrono::duration_cast<std::chrono::minutes>(limit).count(), "minute");
  }
  return Counted(std::max<long long>(std::chrono::round<std::chrono::seconds>(limit).count(), 1),
                 "second");
}

void EndTimedOutSession(console::Console& console, std::chrono::milliseconds limit) {
  console.ClearScreen();
  ui::SetColour(console, ui::kThanks);
  ui::PrintAt(console, 11, 18, "   This session has lasted as long as one may,");
  ui::PrintAt(console, 12, 18, "   " + TimeLimitText(limit) + ", so it has ended.");
  ui::SetColour(console, ui::kPlain);
  ui::PrintAt(console, 14, 18, "   Call again whenever you are ready to apply.");
  ui::SetColour(console, ui::kText);
  console.EndProgram();
}

}  // namespace kelvor::online
