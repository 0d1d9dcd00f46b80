#include "full_repaint.h"

#include <algorithm>
#include <array>

#include "screen/cp437.h"

namespace kelvor::bench {
namespace {

constexpr std::array<int, 8> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Rendition(screen::Attribute attribute, bool brights_as_bold) {
  const int foreground = screen::ForegroundOf(attribute);
  const bool bright = foreground >= 8;
  std::string sgr = "\x1b[0";
  if (brights_as_bold && bright) sgr += ";1";
  if (screen::BlinksIn(attribute)) sgr += ";5";
  sgr += ';';
  sgr +=
      std::to_string((bright && !brights_as_bold ? 90 : 30) + kTerminalColourOfPc[foreground & 7]);
  sgr += ';';
  sgr += std::to_string(40 + kTerminalColourOfPc[screen::BackgroundOf(attribute)]);
  sgr += 'm';
  return sgr;
}

}  // namespace

std::string FullRepaint(const screen::Screen& screen, WireFormat format) {
  std::string out = "\x1b[?25l\x1b[H";
  bool first = true;
  screen::Attribute pen = 0;
  for (int row = 1; row <= screen::kRows; ++row) {
    // After column 80 the wrap is still pending: CR LF goes to the next row's start.
    if (row > 1) out += "\r\n";
    for (int column = 1; column <= screen::kColumns; ++column) {
      const screen::Cell& cell = screen.At(row, column);
      if (first || cell.attribute != pen) out += Rendition(cell.attribute, format.brights_as_bold);
      first = false;
      pen = cell.attribute;
      if (format.cp437_bytes) {
        out += static_cast<char>(cell.glyph == 0 ? ' ' : cell.glyph);
      } else {
        screen::cp437::AppendUtf8(out,
                                  cell.glyph == 0 ? U' ' : screen::cp437::ToUnicode(cell.glyph));
      }
    }
  }
  if (screen.CursorVisible()) {
    out += "\x1b[" + std::to_string(std::min(screen.Row(), screen::kRows)) + ";" +
           std::to_string(screen.Column()) + "H\x1b[?25h";
  }
  return out;
}

}  // namespace kelvor::bench
