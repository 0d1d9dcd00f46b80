#include "terminal/renderer.h"

#include <algorithm>
#include <vector>

#include "screen/cp437.h"
#include "terminal/reset_bytes.h"

namespace kelvor::terminal {
namespace {

// Code page 437 bytes that a terminal would act on as controls (0x00-0x1F, 0x7F) go out as
// printable look-alikes from the same code page: 0x00 (a blank on the PC) as a space, the
// faces and circles as 'o', the bullets and square blocks as 0xF9 and 0xFE, the pointers and
// arrows as > < ^ v, the bars as | - and half blocks, everything else as '*'.
constexpr std::array<unsigned char, 32> kControlGlyphStandIns = {
    ' ',  'o', 'o',  '*', '*',  '*', '*',  0xF9,  // 00 blank, faces, suits, bullet
    0xFE, 'o', 0xFE, '*', '*',  '*', '*',  '*',   // 08 inverse bullet, circles, signs, notes, sun
    '>',  '<', '|',  '!', '*',  '*', 0xDC, '|',   // 10 pointers, arrows, pilcrow, section, bar
    '^',  'v', '>',  '<', 0xC0, '-', '^',  'v',   // 18 arrows, right angle, pointers
};
constexpr unsigned char kDeleteGlyphStandIn = '^';  // 0x7F, the house

// The terminal's colour numbers (SGR 30-37) for PC colours 0-7: the PC counts blue, green,
// red as bits 0, 1, 2; the terminal counts red, green, blue.
constexpr std::array<int, 8> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kEraseDisplay = "\x1b[2J";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kEraseToLineEnd = "\x1b[K";
// Room for the bytes of a whole screen, to start with.
constexpr std::size_t kReservedBytes = 8192;

// "ESC [ n final", with the count left out when it is the default 1.
std::string Csi(int count, char final) {
  std::string out = "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
  return out;
}

// CUP with the column left out when it is 1, and both left out for the home position.
std::string CursorPosition(int row, int column) {
  if (column == 1) return row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Down by LF where LF goes straight down (safe: it never starts on the last shown row, as the
// target is below) or CUD, up by CUU.
std::string Vertical(int from, int to, bool line_feed_moves_down) {
  if (to == from) return {};
  if (to < from) return Csi(from - to, 'A');
  const std::string down = Csi(to - from, 'B');
  const bool by_line_feeds =
      line_feed_moves_down && static_cast<std::size_t>(to - from) <= down.size();
  return by_line_feeds ? std::string(to - from, '\n') : down;
}

// CUF's length, or nothing for no move.
std::size_t ForwardCost(int from, int to) {
  return to > from ? Csi(to - from, 'C').size() : 0;
}

// "38;2;r;g;b" (ISO 8613-6 with semicolons, the form every 24-bit terminal reads).
void AppendRgb(std::string& params, std::string_view introducer, const Rgb& colour) {
  params += introducer;
  params += std::to_string(colour.red);
  params += ';';
  params += std::to_string(colour.green);
  params += ';';
  params += std::to_string(colour.blue);
}

bool LooksBlank(const screen::Cell& cell) {
  return (cell.glyph == ' ' || cell.glyph == 0) && screen::BackgroundOf(cell.attribute) == 0;
}

}  // namespace

Renderer::Renderer(TerminalCapabilities capabilities) : capabilities_(capabilities) {}

void Renderer::SetWindowSize(int rows, int columns) {
  window_rows_ = rows;
  window_columns_ = columns;
}

void Renderer::Invalidate() {
  contents_known_ = false;
  pen_.reset();
  place_ = Place{};
  cursor_visible_.reset();
  shape_.reset();
}

int Renderer::ShownRows() const {
  return window_rows_ >= screen::kRows ? screen::kRows : screen::kTextWindowRows;
}

Renderer::Pen Renderer::PenFor(screen::Attribute attribute) const {
  const bool bright = screen::ForegroundOf(attribute) >= 8;
  const int foreground = kTerminalColourOfPc[screen::ForegroundOf(attribute) & 7];
  Pen pen;
  pen.blink = screen::BlinksIn(attribute);
  pen.background = kTerminalColourOfPc[screen::BackgroundOf(attribute)];
  if (capabilities_.colour_form == ColourForm::kBoldBrights) {
    pen.bold = bright;
    pen.foreground = foreground;
  } else {
    pen.foreground = (bright ? 8 : 0) + foreground;
  }
  return pen;
}

// A blank's foreground cannot be seen: blanks look the same in the same background and blink.
bool Renderer::LooksTheSame(const screen::Cell& a, const screen::Cell& b) const {
  if (SentGlyph(a.glyph) == ' ' && SentGlyph(b.glyph) == ' ') {
    return screen::BackgroundOf(a.attribute) == screen::BackgroundOf(b.attribute) &&
           screen::BlinksIn(a.attribute) == screen::BlinksIn(b.attribute);
  }
  return a.attribute == b.attribute && SentGlyph(a.glyph) == SentGlyph(b.glyph);
}

// The pen a cell is drawn in. A blank takes only the background and blink of its own and
// keeps the rest of the pen, as its foreground (and the bold of a bright one) cannot be seen
// (DrawRow may give it the foreground of the glyph after it instead).
Renderer::Pen Renderer::PenForCell(const screen::Cell& cell) const {
  Pen pen = PenFor(cell.attribute);
  if (pen_ && SentGlyph(cell.glyph) == ' ') {
    pen.foreground = pen_->foreground;
    pen.bold = pen_->bold;
  }
  return pen;
}

unsigned char Renderer::SentGlyph(unsigned char glyph) const {
  if (glyph == 0) return ' ';
  if (capabilities_.cp437_glyphs) {
    if (glyph < 0x20) return kControlGlyphStandIns[glyph];
    if (glyph == 0x7F) return kDeleteGlyphStandIn;
  }
  return glyph;
}

void Renderer::AppendGlyph(std::string& out, unsigned char glyph) const {
  const unsigned char sent = SentGlyph(glyph);
  if (capabilities_.cp437_glyphs) {
    out += static_cast<char>(sent);
  } else {
    screen::cp437::AppendUtf8(out, screen::cp437::ToUnicode(sent));
  }
}

std::string Renderer::Present(const screen::Screen& screen) {
  std::string out;
  out.reserve(kReservedBytes);
  if (!screen.CursorVisible() && cursor_visible_ != false) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  if (!contents_known_) ClearTerminal(out, screen);
  DrawChangedCells(out, screen);
  if (screen.CursorVisible()) {
    PlaceCursor(out, screen);
  } else if (place_.after_last_column && place_.row == ShownRows()) {
    // Nothing but a cursor movement may follow the last cell of the last row.
    out += '\r';
    place_ = Place{true, place_.row, 1, false};
  }
  return out;
}

std::string Renderer::Finish(const screen::Screen& screen) {
  std::string out;
  out.reserve(kReservedBytes);
  if (!contents_known_) ClearTerminal(out, screen);
  DrawChangedCells(out, screen);
  const int final_row = FinalRow(screen);
  const bool scroll = final_row > ShownRows();
  MoveTo(out, screen, scroll ? ShownRows() : final_row, 1);
  out += Reset();
  // With the attributes reset, the new row comes in the terminal's own background.
  if (scroll) out += "\r\n";
  Invalidate();
  return out;
}

std::string Renderer::Reset() const {
  return std::string(ResetBytes(shape_ever_set_, capabilities_.linux_console_cursor));
}

std::string Renderer::Notice(const std::string& utf8_text) {
  std::string out = "\x1b[H";
  out += kResetAttributes;
  out += kEraseDisplay;
  out += utf8_text;
  Invalidate();
  return out;
}

// The contents are unknown: erase everything, the area of a bigger window included. The
// erase uses the most common blank colour of the screen (on black), so that with
// back-colour-erase most blank cells need no bytes; without it the erase leaves the
// terminal's default background, so every cell is written.
void Renderer::ClearTerminal(std::string& out, const screen::Screen& screen) {
  std::array<int, 256> blank_counts{};
  for (int row = 1; row <= ShownRows(); ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      const screen::Cell& cell = screen.At(row, column);
      if (SentGlyph(cell.glyph) == ' ' && screen::BackgroundOf(cell.attribute) == 0 &&
          !screen::BlinksIn(cell.attribute)) {
        ++blank_counts[cell.attribute];
      }
    }
  }
  screen::Attribute erase_attribute = 0x07;
  for (int attribute = 0; attribute < 256; ++attribute) {
    if (blank_counts[attribute] > blank_counts[erase_attribute]) {
      erase_attribute = static_cast<screen::Attribute>(attribute);
    }
  }
  pen_.reset();
  SetPen(out, PenFor(erase_attribute));
  out += kEraseDisplay;
  for (auto& row : shown_) {
    for (auto& cell : row)
      cell = ShownCell{capabilities_.back_colour_erase, {' ', erase_attribute}};
  }
  place_ = Place{};
  contents_known_ = true;
}

// Each row with changes is drawn as it comes, and again with the row erased to its end at
// each changed blank met on the way (where EL may be used), and the shortest goes out. The
// erase wins on rows where a text sits among blanks that were something else before; where
// it would wipe cells that must then be drawn again, it loses.
void Renderer::DrawChangedCells(std::string& out, const screen::Screen& screen) {
  std::vector<int> erase_points;
  std::string trial, best_trial;
  for (int row = 1; row <= ShownRows(); ++row) {
    if (NextChanged(screen, row, 1) > screen::kColumns) continue;
    const std::size_t row_start = out.size();
    const RowState before = SaveRow(row);
    erase_points.clear();
    DrawRow(out, screen, row, 0, &erase_points);
    if (erase_points.empty()) continue;
    RowState best_state = SaveRow(row);
    std::size_t best_size = out.size() - row_start;
    bool erase_wins = false;
    for (const int erase_from : erase_points) {
      RestoreRow(row, before);
      trial.clear();
      DrawRow(trial, screen, row, erase_from, nullptr);
      if (trial.size() < best_size) {
        best_size = trial.size();
        best_trial.swap(trial);
        best_state = SaveRow(row);
        erase_wins = true;
      }
    }
    RestoreRow(row, best_state);
    if (erase_wins) {
      out.resize(row_start);
      out += best_trial;
    }
  }
}

// Draws the changed cells of a row; with erase_from (a column), the row is erased from there
// to its end when the drawing reaches that column. Without it, the columns where that could
// be done are noted in erase_points.
void Renderer::DrawRow(std::string& out, const screen::Screen& screen, int row, int erase_from,
                       std::vector<int>* erase_points) {
  const bool may_erase_to_end = window_columns_ <= screen::kColumns;
  int glyph_after_blanks = 0;  // the first column after the blanks looked along last
  for (int column = NextChanged(screen, row, 1); column <= screen::kColumns;
       column = NextChanged(screen, row, column)) {
    const screen::Cell& cell = screen.At(row, column);
    MoveTo(out, screen, row, column);
    SetPen(out, PenToDraw(screen, row, column, glyph_after_blanks));
    if (column == erase_from) {
      EraseToRowEnd(out, row, column, cell.attribute);
      continue;
    }
    if (erase_points != nullptr && may_erase_to_end && Erasable(cell)) {
      erase_points->push_back(column);
    }
    column = DrawRun(out, screen, row, column);
  }
}

// The cell's pen; blanks take the foreground of the glyph after them when it needs another
// one in the same background, so that it comes in the same SGR. glyph_after_blanks keeps the
// column after the blanks looked along last, so that a run of them is looked along once.
Renderer::Pen Renderer::PenToDraw(const screen::Screen& screen, int row, int column,
                                  int& glyph_after_blanks) const {
  const screen::Cell& cell = screen.At(row, column);
  const Pen pen = PenForCell(cell);
  if (!pen_ || SentGlyph(cell.glyph) != ' ') return pen;
  if (column >= glyph_after_blanks) {
    glyph_after_blanks = column + 1;
    while (glyph_after_blanks <= screen::kColumns &&
           LooksTheSame(screen.At(row, glyph_after_blanks), cell)) {
      ++glyph_after_blanks;
    }
  }
  if (glyph_after_blanks > screen::kColumns || Shows(screen, row, glyph_after_blanks)) return pen;
  const Pen following = PenFor(screen.At(row, glyph_after_blanks).attribute);
  return following.background == pen.background && following.blink == pen.blink ? following : pen;
}

// EL from the cursor: the row shows blanks in the current pen from column to its end.
void Renderer::EraseToRowEnd(std::string& out, int row, int column, screen::Attribute attribute) {
  out += kEraseToLineEnd;
  for (int erased = column; erased <= screen::kColumns; ++erased) {
    shown_[row - 1][erased - 1] = ShownCell{true, screen::Cell{' ', attribute}};
  }
}

Renderer::RowState Renderer::SaveRow(int row) const {
  return RowState{shown_[row - 1], pen_, place_};
}

void Renderer::RestoreRow(int row, const RowState& state) {
  shown_[row - 1] = state.shown;
  pen_ = state.pen;
  place_ = state.place;
}

bool Renderer::Shows(const screen::Screen& screen, int row, int column) const {
  const ShownCell& shown = shown_[row - 1][column - 1];
  return shown.known && LooksTheSame(shown.cell, screen.At(row, column));
}

// The first column from `column` on whose cell the terminal does not show; past 80 if none.
int Renderer::NextChanged(const screen::Screen& screen, int row, int column) const {
  while (column <= screen::kColumns && Shows(screen, row, column)) ++column;
  return column;
}

// A blank an erase can make: erasing paints the pen's colours but not blink. Nor bold, but a
// blank's foreground cannot be seen, so a blank in a bright colour on an 8-colour terminal
// (bold) is erased all the same.
bool Renderer::Erasable(const screen::Cell& cell) const {
  if (!capabilities_.back_colour_erase || SentGlyph(cell.glyph) != ' ') return false;
  return !PenFor(cell.attribute).blink;
}

// Draws the changed cell at the cursor, in the pen already set, and with it the changed
// blanks after it when one erase is shorter than writing them. Returns the column to go on
// from. Runs of a glyph never go out as a repeat (REP): many terminals that take the
// xterm-256color entry, which has `rep`, drop it (mosh, GNU screen, several emulators).
int Renderer::DrawRun(std::string& out, const screen::Screen& screen, int row, int column) {
  const screen::Cell& cell = screen.At(row, column);
  // Only blanks go out as a run; looking along the run for every other glyph would make a
  // row of one glyph cost the square of its length.
  if (Erasable(cell)) {
    int run_end = column + 1;
    while (run_end <= screen::kColumns && LooksTheSame(screen.At(row, run_end), cell)) ++run_end;
    int last_changed = column;
    for (int c = column + 1; c < run_end; ++c) {
      if (!Shows(screen, row, c)) last_changed = c;
    }
    if (EraseBlanks(out, screen, row, column, run_end, last_changed)) return last_changed + 1;
  }
  AppendGlyph(out, cell.glyph);
  MarkShown(screen, row, column, column + 1);
  place_ = column == screen::kColumns ? Place{true, row, screen::kColumns, true}
                                      : Place{true, row, column + 1, false};
  return column + 1;
}

// Erases the changed blanks from the cursor on, when that is shorter than writing spaces:
// to the end of the row when the run reaches it (and the window's row ends there too), else
// by ECH. The cursor stays where it is,
// so what the next changed cell on the row then costs to reach counts too.
bool Renderer::EraseBlanks(std::string& out, const screen::Screen& screen, int row, int column,
                           int run_end, int last_changed) {
  const int blank_count = last_changed - column + 1;
  const auto blanks = static_cast<std::size_t>(blank_count);
  if (run_end > screen::kColumns && window_columns_ <= screen::kColumns &&
      kEraseToLineEnd.size() < blanks) {
    out += kEraseToLineEnd;
    MarkShown(screen, row, column, screen::kColumns + 1);
    return true;
  }
  if (!capabilities_.erase_characters) return false;
  const std::string erase = Csi(static_cast<int>(blanks), 'X');
  const int next = NextChanged(screen, row, last_changed + 1);
  const bool more_on_row = next <= screen::kColumns;
  const std::size_t erase_cost = erase.size() + (more_on_row ? ForwardCost(column, next) : 0);
  const std::size_t spaces_cost = blanks + (more_on_row ? ForwardCost(last_changed + 1, next) : 0);
  if (erase_cost >= spaces_cost) return false;
  out += erase;
  MarkShown(screen, row, column, last_changed + 1);
  return true;
}

void Renderer::MarkShown(const screen::Screen& screen, int row, int from, int to) {
  for (int column = from; column < to; ++column) {
    shown_[row - 1][column - 1] = ShownCell{true, screen.At(row, column)};
  }
}

// Only the parts of the rendition that change, unless a reset followed by the whole pen is
// shorter (turning bold and blink off together, say). After a reset both colours are set.
void Renderer::SetPen(std::string& out, const Pen& pen) {
  if (pen_ == pen) return;
  std::string reset = "0";
  if (pen.bold) reset += ";1";
  if (pen.blink) reset += ";5";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `";" + std::to_string(...)`.
  reset += ';';
  AppendForeground(reset, pen.foreground);
  reset += ';';
  AppendBackground(reset, pen.background);
  std::string params = reset;
  if (pen_) {
    std::string change;
    const auto next = [&change]() -> std::string& {
      if (!change.empty()) change += ';';
      return change;
    };
    if (pen_->bold != pen.bold) next() += pen.bold ? "1" : "22";
    if (pen_->blink != pen.blink) next() += pen.blink ? "5" : "25";
    if (pen_->foreground != pen.foreground) AppendForeground(next(), pen.foreground);
    if (pen_->background != pen.background) AppendBackground(next(), pen.background);
    if (change.size() < reset.size()) params = change;
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  pen_ = pen;
}

// 30-37 with 90-97 or 38;5;8-15 for the brights, or 38;2;r;g;b with the PC's own colour.
void Renderer::AppendForeground(std::string& params, int colour) const {
  switch (capabilities_.colour_form) {
    case ColourForm::kVgaRgb:
      AppendRgb(params, "38;2;", kVgaPalette[static_cast<std::size_t>(colour)]);
      return;
    case ColourForm::kIndexedBrights:
      if (colour >= 8) {
        params += "38;5;";
        params += std::to_string(colour);
        return;
      }
      break;
    case ColourForm::kBoldBrights:
    case ColourForm::kBrightCodes:
      break;
  }
  params += std::to_string((colour >= 8 ? 90 : 30) + (colour & 7));
}

// 40-47, or 48;2;r;g;b with the PC's own colour.
void Renderer::AppendBackground(std::string& params, int colour) const {
  if (capabilities_.colour_form == ColourForm::kVgaRgb) {
    AppendRgb(params, "48;2;", kVgaPalette[static_cast<std::size_t>(colour)]);
  } else {
    params += std::to_string(40 + colour);
  }
}

void Renderer::MoveTo(std::string& out, const screen::Screen& screen, int row, int column) {
  if (place_.known && !place_.after_last_column && place_.row == row && place_.column == column) {
    return;
  }
  std::string best = CursorPosition(row, column);
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (place_.known) {
    const std::string vertical = Vertical(place_.row, row, capabilities_.line_feed_moves_down);
    if (!place_.after_last_column) {
      consider(vertical + Horizontal(screen, row, place_.column, column, best.size()));
    }
    consider("\r" + vertical + Horizontal(screen, row, 1, column, best.size()));
  }
  out += best;
  place_ = Place{true, row, column, false};
}

std::string Renderer::Horizontal(const screen::Screen& screen, int row, int from, int to,
                                 std::size_t limit) const {
  if (to == from) return {};
  if (to < from) return Csi(from - to, 'D');
  std::string forward = Csi(to - from, 'C');
  if (auto rewrite = Rewrite(screen, row, from, to, std::min(limit, forward.size()))) {
    return *rewrite;
  }
  return forward;
}

// The glyphs of cells [from, to) when the terminal shows them already and in the current
// pen, and they come to fewer than limit bytes.
std::optional<std::string> Renderer::Rewrite(const screen::Screen& screen, int row, int from,
                                             int to, std::size_t limit) const {
  if (!pen_) return std::nullopt;
  std::string glyphs;
  for (int column = from; column < to; ++column) {
    const screen::Cell& cell = screen.At(row, column);
    const ShownCell& shown = shown_[row - 1][column - 1];
    if (!shown.known || !LooksTheSame(shown.cell, cell) || PenForCell(cell) != *pen_) {
      return std::nullopt;
    }
    AppendGlyph(glyphs, cell.glyph);
    if (glyphs.size() >= limit) return std::nullopt;
  }
  return glyphs;
}

// A past-the-end cursor shows in column 80, where the model keeps it.
void Renderer::PlaceCursor(std::string& out, const screen::Screen& screen) {
  MoveTo(out, screen, std::min(screen.Row(), ShownRows()), screen.Column());
  if (capabilities_.cursor_shapes && shape_ != screen.Shape()) {
    AppendShape(out, screen.Shape());
    shape_ = screen.Shape();
    shape_ever_set_ = true;
    if (capabilities_.linux_console_cursor) cursor_visible_ = true;
  }
  if (cursor_visible_ != true) {
    out += kShowCursor;
    cursor_visible_ = true;
  }
}

// DECSCUSR has no half block: a steady block is the closest. The Linux console has both. Its
// sequence is followed by the one that shows the cursor: a terminal that is not the console
// but runs under its name may take the console's sequence for turning the cursor off, and
// on the console the cursor keeps its new shape.
void Renderer::AppendShape(std::string& out, screen::CursorShape shape) const {
  const bool underline = shape == screen::CursorShape::kUnderline;
  if (capabilities_.linux_console_cursor) {
    out += underline ? "\x1b[?2c" : "\x1b[?4c";
    out += kShowCursor;
  } else {
    out += underline ? "\x1b[4 q" : "\x1b[2 q";
  }
}

// The row the shell prompt may take: the cursor's row when everything from there down is
// blank, else the row after the last one with anything on it (past the last shown row when
// that one is drawn on, which then needs a scroll).
int Renderer::FinalRow(const screen::Screen& screen) const {
  const int last = ShownRows();
  int last_drawn = 0;
  for (int row = last; row >= 1 && last_drawn == 0; --row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      if (!LooksBlank(screen.At(row, column))) {
        last_drawn = row;
        break;
      }
    }
  }
  const int cursor_row = std::min(screen.Row(), last);
  return last_drawn < cursor_row ? cursor_row : last_drawn + 1;
}

}  // namespace kelvor::terminal
