#include "glyph_floors.h"

#include <string>
#include <utility>

#include "screen/cp437.h"
#include "terminal/colour_form.h"

namespace kelvor::bench {
namespace {

using screen::Attribute;
using screen::Cell;

constexpr std::array<int, 8> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(const Cell& cell) {
  return cell.glyph == ' ' || cell.glyph == 0;
}

bool LooksTheSame(const Cell& a, const Cell& b) {
  if (IsBlank(a) && IsBlank(b)) {
    return screen::BackgroundOf(a.attribute) == screen::BackgroundOf(b.attribute) &&
           screen::BlinksIn(a.attribute) == screen::BlinksIn(b.attribute);
  }
  return a.glyph == b.glyph && a.attribute == b.attribute;
}

// What a cell needs of the pen: its colours (in the terminal's numbering, 8-15 the bright
// foregrounds unless they are bold), of a blank only the background and blink.
struct Wanted {
  std::optional<int> foreground;
  std::optional<bool> bold;
  int background = 0;
  bool blink = false;
};

Wanted WantedFor(const Cell& cell, const WireFormat& format) {
  const int pc = screen::ForegroundOf(cell.attribute);
  Wanted wanted;
  wanted.background = kTerminalColourOfPc[screen::BackgroundOf(cell.attribute)];
  wanted.blink = screen::BlinksIn(cell.attribute);
  if (IsBlank(cell)) return wanted;
  if (format.brights_as_bold) {
    wanted.foreground = kTerminalColourOfPc[pc & 7];
    wanted.bold = pc >= 8;
  } else {
    wanted.foreground = (pc >= 8 ? 8 : 0) + kTerminalColourOfPc[pc & 7];
    wanted.bold = false;
  }
  return wanted;
}

std::size_t Digits(int value) {
  return std::to_string(value).size();
}

// The length of a colour's SGR parameters: two digits (30-37, 90-97, 40-47), or 38;2;r;g;b.
std::size_t ColourLength(int colour, const WireFormat& format) {
  if (!format.vga_rgb) return 2;
  const terminal::Rgb& rgb = terminal::kVgaPalette[static_cast<std::size_t>(colour)];
  return 5 + Digits(rgb.red) + 1 + Digits(rgb.green) + 1 + Digits(rgb.blue);
}

// The SGR that resets and then sets every part the cell needs (an empty first parameter):
// the pen it leaves, and its length.
template <typename Pen>
std::pair<Pen, std::size_t> ResetTo(const Wanted& wanted, const WireFormat& format) {
  Pen reset;
  std::size_t length = 3;  // ESC [ and m
  if (wanted.bold == true) {
    reset.bold = true;
    length += 2;
  }
  if (wanted.blink) {
    reset.blink = true;
    length += 2;
  }
  if (wanted.foreground) {
    reset.foreground = *wanted.foreground;
    length += 1 + ColourLength(*wanted.foreground, format);
  }
  reset.background = wanted.background;
  length += 1 + ColourLength(wanted.background, format);
  return {reset, length};
}

// The parameters of an SGR that changes only the parts of the pen that differ: the pen it
// leaves, and their length (0 when nothing differs).
template <typename Pen>
std::pair<Pen, std::size_t> ChangeTo(const Pen& pen, const Wanted& wanted,
                                     const WireFormat& format) {
  Pen changed = pen;
  std::size_t length = 0;
  const auto add = [&length](std::size_t digits) { length += (length == 0 ? 0 : 1) + digits; };
  if (wanted.bold && *wanted.bold != pen.bold) add(*wanted.bold ? 1 : 2);
  if (wanted.blink != pen.blink) add(wanted.blink ? 1 : 2);
  if (wanted.foreground && *wanted.foreground != pen.foreground) {
    add(ColourLength(*wanted.foreground, format));
  }
  if (wanted.background != pen.background) add(ColourLength(wanted.background, format));
  if (wanted.bold) changed.bold = *wanted.bold;
  changed.blink = wanted.blink;
  if (wanted.foreground) changed.foreground = *wanted.foreground;
  changed.background = wanted.background;
  return {changed, length};
}

// The shortest SGR from the pen to what the cell needs, the pen moved on to it: its bytes.
template <typename Pen>
std::size_t SwitchTo(std::optional<Pen>& pen, const Wanted& wanted, const WireFormat& format) {
  const auto [reset, reset_length] = ResetTo<Pen>(wanted, format);
  if (pen) {
    const auto [changed, length] = ChangeTo(*pen, wanted, format);
    if (length == 0) return 0;
    if (length + 3 <= reset_length) {
      pen = changed;
      return length + 3;
    }
  }
  pen = reset;
  return reset_length;
}

// The glyph's bytes on the wire: its code page 437 byte, or UTF-8.
std::string GlyphBytes(const Cell& cell, bool cp437_bytes) {
  if (cp437_bytes) return std::string(1, static_cast<char>(cell.glyph));
  std::string glyph;
  screen::cp437::AppendUtf8(glyph, screen::cp437::ToUnicode(cell.glyph));
  return glyph;
}

}  // namespace

FloorBytes Floors::Next(const screen::Screen& frame) {
  FrameFloor best;
  if (shown_) {
    best = Measure(frame, *shown_, pen_);
  } else {
    for (int background = 0; background < 8; ++background) {
      Cells erased;
      for (auto& row : erased) row.fill(Cell{' ', static_cast<Attribute>(background << 4 | 7)});
      FrameFloor floor = Measure(frame, erased, std::nullopt);
      if (background == 0 || floor.bytes.tight < best.bytes.tight) best = floor;
    }
    shown_.emplace();
  }
  for (int row = 1; row <= screen::kRows; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      (*shown_)[row - 1][column - 1] = frame.At(row, column);
    }
  }
  pen_ = best.pen;
  return best.bytes;
}

Floors::FrameFloor Floors::Measure(const screen::Screen& frame, const Cells& shown,
                                   std::optional<Pen> pen) const {
  FrameFloor floor;
  int rows_with_changes = 0;
  for (int row = 1; row <= screen::kRows; ++row) {
    bool row_changes = false;
    for (int column = 1; column <= screen::kColumns; ++column) {
      const Cell& cell = frame.At(row, column);
      if (LooksTheSame(shown[row - 1][column - 1], cell)) continue;
      row_changes = true;
      floor.bytes.tight += SwitchTo(pen, WantedFor(cell, format_), format_);
      if (IsBlank(cell)) {
        // The run: the blanks of this look from here on, changed or not.
        while (column < screen::kColumns && IsBlank(frame.At(row, column + 1)) &&
               LooksTheSame(frame.At(row, column + 1), cell)) {
          ++column;
        }
        floor.bytes.tight += 1;
        continue;
      }
      const std::string glyph = GlyphBytes(cell, format_.cp437_bytes);
      floor.bytes.changed_glyphs += glyph.size();
      floor.bytes.tight += glyph.size();
    }
    if (row_changes) ++rows_with_changes;
  }
  if (rows_with_changes > 1) floor.bytes.tight += static_cast<std::size_t>(rows_with_changes - 1);
  floor.pen = pen;
  return floor;
}

}  // namespace kelvor::bench
