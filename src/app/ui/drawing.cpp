#include "ui/drawing.h"

#include <cstddef>
#include <string>

#include "screen/cp437.h"
#include "ui/colours.h"
#include "ui/glyphs.h"

namespace kelvor::ui {
namespace {

// The menu shell's rule and shading span columns 1-78.
constexpr std::size_t kRuleWidth = 78;
constexpr int kRuleRow = 3;

}  // namespace

void PrintAt(console::Console& console, int row, int column, std::string_view utf8) {
  console.Locate(row, column);
  console.Print(cp437::FromUtf8(utf8), true);
}

void DrawRule(console::Console& console) {
  SetColour(console, kRule);
  console.Locate(kRuleRow, 1);
  console.Print(std::string(kRuleWidth, glyph::kDoubleHorizontal), true);
}

void ShadeRows(console::Console& console, int first, int count) {
  SetColour(console, kShade);
  console.Locate(first, 1);
  const std::string shade(kRuleWidth, glyph::kMediumShade);
  for (int i = 0; i < count; ++i) console.Print(shade, true);
}

void DrawFrame(console::Console& console, const FramePlace& place) {
  const auto width = static_cast<std::size_t>(place.inner_width);
  const std::string rule(width, glyph::kDoubleHorizontal);
  const std::string sides = glyph::kVertical + std::string(width, ' ') + glyph::kVertical;
  SetColour(console, kFrame);
  console.Locate(place.top, place.left);
  console.Print(glyph::kTopLeft + rule + glyph::kTopRight, true);
  for (int row = place.top + 1; row < place.bottom; ++row) {
    console.Locate(row, place.left);
    console.Print(sides, true);
  }
  console.Locate(place.bottom, place.left);
  console.Print(glyph::kBottomLeft + rule + glyph::kBottomRight, true);
}

}  // namespace kelvor::ui
