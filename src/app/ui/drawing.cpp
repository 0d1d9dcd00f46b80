#include "ui/drawing.h"

#include "screen/cp437.h"

namespace kelvor::ui {
namespace {
constexpr int kRuleFg = 1, kRuleBg = 0;
constexpr int kShadeFg = 7, kShadeBg = 0;
}  // namespace

void PrintAt(console::Console& console, int row, int column, std::string_view utf8) {
  console.Locate(row, column);
  console.Print(cp437::FromUtf8(utf8), true);
}

void DrawRule(console::Console& console) {
  console.SetColour(kRuleFg, kRuleBg);
  console.Locate(3, 1);
  console.Print(console.Repeat(78, "\xCD"), true);
}

void ShadeRows(console::Console& console, int first, int count) {
  console.SetColour(kShadeFg, kShadeBg);
  console.Locate(first, 1);
  for (int i = 0; i < count; ++i) console.Print(console.Repeat(78, "\xB1"), true);
}

}  // namespace kelvor::ui
