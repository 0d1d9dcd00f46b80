#include "full_repaint.h"

#include <algorithm>
#include <array>

#include "screen/cp437.h"
#include "terminal/colour_form.h"

namespace kelvor::bench {
namespace {

constexpr std::array<int, 8> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendColour(std::string& sgr, int base, int colour, bool vga_rgb) {
  if (vga_rgb) {
    const terminal::Rgb& rgb = terminal::kVgaPalette[static_cast<std::size_t>(colour)];
    sgr += std::to_string(base + 8) + ";2;" + std::to_string(rgb.red) + ';' +
           std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
  } else {
    sgr += std::to_string((colour >= 8 ? base + 60 : base) + (colour & 7));
  }
}

std::string Rendition(screen::Attribute attribute, const WireFormat& format) {
  const int foreground = screen::ForegroundOf(attribute);
  const bool bright = foreground >= 8;
  const bool bold = format.brights_as_bold && bright;
  std::string sgr = "\x1b[0";
  if (bold) sgr += ";1";
  if (screen::BlinksIn(attribute)) sgr += ";5";
  sgr += ';';
  AppendColour(sgr, 30, (bright && !bold ? 8 : 0) + kTerminalColourOfPc[foreground & 7],
               format.vga_rgb);
  sgr += ';';
  AppendColour(sgr, 40, kTerminalColourOfPc[screen::BackgroundOf(attribute)], format.vga_rgb);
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
      if (first || cell.attribute != pen) out += Rendition(cell.attribute, format);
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
