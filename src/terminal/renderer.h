#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "terminal/colour_form.h"

namespace kelvor::terminal {

struct TerminalCapabilities {
  ColourForm colour_form = ColourForm::kBrightCodes;  // ChooseColourForm
  bool back_colour_erase = true;      // terminfo "bce": erasing paints the current background
  bool cp437_glyphs = false;          // the locale's code set is IBM437: glyphs go out as bytes
  bool linux_console_cursor = false;  // cursor shape by "ESC [ ? n c" instead of DECSCUSR
  bool erase_characters = false;      // terminfo "ech": "ESC [ n X" erases cells in place
  // The terminal takes a cursor-shape sequence; shellinabox's says xterm but prints
  // DECSCUSR's final "q" as a glyph, so the cursor keeps the terminal's own shape there.
  bool cursor_shapes = true;
  // LF moves the cursor straight down. A BBS turns every LF of a door into CR LF, so there
  // the cursor goes down by CUD alone.
  bool line_feed_moves_down = true;
};

// Keeps what the terminal is known to show and turns the screen model into the fewest
// practical bytes that bring the terminal up to date. Pure: returns bytes, writes nothing.
// Runs of blanks go out as an erase where that is shorter, and a row is erased to its end
// before its text is written where that is shorter; runs of a glyph go out glyph by glyph (no
// REP). A blank is drawn by its background and blink alone: its foreground cannot be seen.
//
// Rows 1-24 are always shown, row 25 only in a window of 25 rows or more; the area of a
// bigger window beyond them is cleared once after Invalidate and never touched again.
// Colours are always explicit (colour 0 is SGR 30/40, never the terminal's default), in the
// capabilities' ColourForm: the bright foregrounds as SGR 90-97, or as bold with 30-37, or
// every colour as the PC's own in 24-bit SGR. Glyphs go
// out as UTF-8, or as raw code page 437 bytes where the terminal takes those. The last
// cell of the last shown row is written without ever scrolling: only a cursor movement
// follows a glyph in column 80. No alternate screen.
class Renderer {
 public:
  explicit Renderer(TerminalCapabilities capabilities);

  // The terminal's window size; rows beyond the window are not shown (row 25 needs 25 rows).
  void SetWindowSize(int rows, int columns);
  // The terminal's contents are unknown (after a resize or a notice): the next Present
  // repaints everything.
  void Invalidate();
  // Glyphs go out as raw code page 437 bytes from now on, or as UTF-8.
  void SetCp437Glyphs(bool cp437) { capabilities_.cp437_glyphs = cp437; }

  // Bytes that make the terminal show the screen: changed cells, the cursor's place,
  // visibility and shape.
  std::string Present(const screen::Screen& screen);
  // Bytes for the end: the screen presented, attributes reset, the cursor visible in its
  // default shape, on a row below everything the program drew, so the shell prompt
  // erases nothing.
  std::string Finish(const screen::Screen& screen);
  // Bytes that reset the attributes and show the cursor in its default shape (where one was
  // set), for an end that leaves the screen as it is.
  std::string Reset() const;
  // Whether a cursor shape has been sent: then every way out resets it.
  bool CursorShapeSet() const { return shape_ever_set_; }
  // Bytes that clear the terminal and show a notice in place of the screen (window too small).
  std::string Notice(const std::string& utf8_text);

 private:
  // The terminal's graphic rendition: colours in the terminal's numbering (0 black, 1 red,
  // ... 7 grey), a foreground of 8-15 for the bright ones unless they are bold with 0-7.
  struct Pen {
    bool bold = false;
    bool blink = false;
    int foreground = 7;  // 0-15
    int background = 0;  // 0-7
    bool operator==(const Pen&) const = default;
  };
  // What one cell of the terminal shows, when that is known.
  struct ShownCell {
    bool known = false;
    screen::Cell cell;
  };
  // Where the terminal's cursor stands. After a glyph in column 80 only the row is certain
  // (a deferred wrap, or column 81 of a wider window), so only CR or CUP may move it then.
  struct Place {
    bool known = false;
    int row = 1;
    int column = 1;
    bool after_last_column = false;
  };

  int ShownRows() const;
  Pen PenFor(screen::Attribute attribute) const;
  Pen PenForCell(const screen::Cell& cell) const;
  bool LooksTheSame(const screen::Cell& a, const screen::Cell& b) const;
  // The code page 437 byte that shows the glyph: 0 as a blank, and in raw code page 437
  // output a printable stand-in for a byte the terminal would take as a control.
  unsigned char SentGlyph(unsigned char glyph) const;
  void AppendGlyph(std::string& out, unsigned char glyph) const;

  void ClearTerminal(std::string& out, const screen::Screen& screen);
  // What drawing one row changes besides the bytes, to try it more than one way.
  struct RowState {
    std::array<ShownCell, screen::kColumns> shown;
    std::optional<Pen> pen;
    Place place;
  };

  void DrawChangedCells(std::string& out, const screen::Screen& screen);
  void DrawRow(std::string& out, const screen::Screen& screen, int row, int erase_from,
               std::vector<int>* erase_points);
  Pen PenToDraw(const screen::Screen& screen, int row, int column, int& glyph_after_blanks) const;
  void EraseToRowEnd(std::string& out, int row, int column, screen::Attribute attribute);
  RowState SaveRow(int row) const;
  void RestoreRow(int row, const RowState& state);
  bool Shows(const screen::Screen& screen, int row, int column) const;
  int NextChanged(const screen::Screen& screen, int row, int column) const;
  bool Erasable(const screen::Cell& cell) const;
  int DrawRun(std::string& out, const screen::Screen& screen, int row, int column);
  bool EraseBlanks(std::string& out, const screen::Screen& screen, int row, int column, int run_end,
                   int last_changed);
  void MarkShown(const screen::Screen& screen, int row, int from, int to);
  void SetPen(std::string& out, const Pen& pen);
  // The SGR parameters of a colour in the capabilities' form.
  void AppendForeground(std::string& params, int colour) const;
  void AppendBackground(std::string& params, int colour) const;
  void MoveTo(std::string& out, const screen::Screen& screen, int row, int column);
  // The cheapest way along a row from one column to another: CUF, CUB, or the glyphs of the
  // cells between when the terminal already shows them in the current pen.
  std::string Horizontal(const screen::Screen& screen, int row, int from, int to,
                         std::size_t limit) const;
  std::optional<std::string> Rewrite(const screen::Screen& screen, int row, int from, int to,
                                     std::size_t limit) const;
  void PlaceCursor(std::string& out, const screen::Screen& screen);
  void AppendShape(std::string& out, screen::CursorShape shape) const;
  int FinalRow(const screen::Screen& screen) const;

  TerminalCapabilities capabilities_;
  int window_rows_ = screen::kRows;
  int window_columns_ = screen::kColumns;  // columns beyond 80 are never written, nor erased
  bool contents_known_ = false;
  std::array<std::array<ShownCell, screen::kColumns>, screen::kRows> shown_{};
  std::optional<Pen> pen_;
  Place place_;
  std::optional<bool> cursor_visible_;
  std::optional<screen::CursorShape> shape_;
  bool shape_ever_set_ = false;
};

}  // namespace kelvor::terminal
