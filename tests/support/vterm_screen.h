#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/attribute.h"

namespace kelvor::test_support {

// How a terminal shows the bright foregrounds 8-15: as palette colours 8-15 (SGR 90-97), or
// as bold with colours 0-7 (an 8-colour terminal), or every colour as the PC's own in 24-bit
// colour (SGR 38;2 and 48;2).
enum class Brights { kPalette, kBold, kVgaRgb };

enum class TerminalCursorShape { kBlock, kUnderline, kBar };

// One cell of the emulated terminal.
struct TerminalCell {
  std::string text;  // UTF-8; an erased cell reads as " "
  // Palette indexes as the terminal numbers them (SGR 30-37 give 0-7: black, red, green,
  // yellow, blue, magenta, cyan, white; SGR 90-97 give 8-15), or -1 for the terminal's
  // default colour.
  int foreground = -1;
  int background = -1;
  // The colours came as 24-bit RGB: then foreground and background are the index of the
  // VGA palette colour they are (in the terminal's numbering, 8-15 the bright ones), or -1
  // for any other RGB.
  bool rgb = false;
  bool bold = false;
  bool blink = false;
};

// An independent terminal emulator (libvterm) to feed a program's output into and read the
// screen back from. Palette indexes are kept as they were sent: bold never turns colours
// 0-7 into 8-15. Erasing paints the current background (back-colour-erase). Rows and
// columns count from 1.
class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as the terminal receives them (UTF-8).
  void Feed(std::string_view bytes);
  // Where the terminal's answers to what it is asked (the cursor position, DSR 6) go; without
  // a sink they go nowhere, as from a terminal that never answers.
  void AnswerTo(std::function<void(std::string_view)> sink);
  // A new window size, as after a resize.
  void SetSize(int rows, int columns);
  int rows() const;
  int columns() const;

  TerminalCell CellAt(int row, int column) const;
  std::string TextAt(int row, int column) const { return CellAt(row, column).text; }
  // The cell's colours as a PC attribute (blink bit, background 0-7, foreground 0-15, in the
  // PC's colour numbers: 1 blue, 4 red), or
  // nullopt when they are not PC colours: the terminal's default, a palette index beyond
  // them, bold where brights are palette colours, a bright palette colour where they are bold.
  std::optional<screen::Attribute> AttributeAt(int row, int column, Brights brights) const;
  // Whether a blank cell shows in the colours of attribute. A blank's foreground cannot be
  // seen, so only the background and blink count, whatever the foreground and bold.
  bool ShowsBlankIn(int row, int column, screen::Attribute attribute) const;

  // From now on behave as a terminal that runs under the Linux console's name but takes the
  // console's cursor-shape sequence (CSI ? n c) for turning its cursor off, as some do.
  void HideCursorOnConsoleShape();

  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const;
  TerminalCursorShape CursorShape() const;
  // Rows scrolled off the top of the screen so far.
  int ScrolledRows() const;
  // Bells (BEL) received so far.
  int Bells() const;

 private:
  struct Emulator;
  std::unique_ptr<Emulator> emulator_;
};

}  // namespace kelvor::test_support
