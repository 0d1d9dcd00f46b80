#include "console/renderer.h"

#include "console/cp437.h"

// Placeholder until the diffing renderer lands: a full repaint each time.
namespace kelvor::console {

Renderer::Renderer(TerminalCapabilities) {}
void Renderer::SetWindowSize(int, int) {}
void Renderer::Invalidate() {}

std::string Renderer::Present(const Screen& screen) {
  std::string out = "\x1b[?25l";
  for (int row = 1; row <= kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      const int fg = ForegroundOf(cell.attribute);
      out += "\x1b[0;" + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8) + ";" +
             std::to_string(40 + BackgroundOf(cell.attribute)) + "m";
      if (row == kRows && column == kColumns) break;
      cp437::AppendUtf8(out, cp437::ToUnicode(cell.glyph));
    }
  }
  out += "\x1b[" + std::to_string(screen.Row()) + ";" + std::to_string(screen.Column()) + "H";
  if (screen.CursorVisible()) out += "\x1b[?25h";
  return out;
}

std::string Renderer::Finish(const Screen& screen) { return Present(screen) + "\x1b[0m\x1b[?25h\r\n"; }

std::string Renderer::Notice(const std::string& utf8_text) {
  return "\x1b[0m\x1b[H\x1b[2J" + utf8_text;
}

}  // namespace kelvor::console
