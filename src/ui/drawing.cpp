#include "ui/drawing.h"

#include <cstddef>
#include <string>

#include "screen/cp437.h"
#include "ui/colours.h"
#include "ui/glyphs.h"

namespace kelvor::ui {
namespace {

// The menu shell's rule and shading span columns 1-78.
constexpr int kRuleWidth = 78;
constexpr int kRuleRow = 3;

// A row of a frame: its left glyph, what lies between the sides, its right glyph.
std::string FrameRow(std::string_view left, std::string_view middle, std::string_view right) {
  std::string row(left);
  row += middle;
  row += right;
  return row;
}

}  // namespace

void PrintAt(console::Console& console, int row, int column, std::string_view utf8) {
  console.Locate(row, column);
  console.Print(screen::cp437::FromUtf8(utf8), true);
}

void DrawRule(console::Console& console) {
  SetColour(console, kRule);
  console.Locate(kRuleRow, 1);
  console.Print(console.Repeat(kRuleWidth, glyph::kDoubleHorizontal), true);
}

void ShadeRows(console::Console& console, int first, int count) {
  SetColour(console, kShade);
  console.Locate(first, 1);
  for (int i = 0; i < count; ++i) {
    console.Print(console.Repeat(kRuleWidth, glyph::kMediumShade), true);
  }
}

void DrawFrame(console::Console& console, const FramePlace& place) {
  SetColour(console, kFrame);
  const std::string rule = console.Repeat(place.inner_width, glyph::kDoubleHorizontal);
  const std::string inner =
      FrameRow(glyph::kVertical, std::string(static_cast<std::size_t>(place.inner_width), ' '),
               glyph::kVertical);
  console.Locate(place.top, place.left);
  console.Print(FrameRow(glyph::kTopLeft, rule, glyph::kTopRight), true);
  for (int row = place.top + 1; row < place.bottom; ++row) {
    console.Locate(row, place.left);
    console.Print(inner, true);
  }
  console.Locate(place.bottom, place.left);
  console.Print(FrameRow(glyph::kBottomLeft, rule, glyph::kBottomRight), true);
}

}  // namespace kelvor::ui
