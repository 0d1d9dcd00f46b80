#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/attribute.h"

namespace kelvor::screen {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kTextWindowRows = 24;  // rows 1-24 scroll; row 25 lies outside

struct Cell {
  unsigned char glyph = ' ';  // code page 437
  Attribute attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kUnderline, kHalfBlock };

// The PC colour text screen: 25 x 80 cells, the current colour, the cursor with its
// past-the-end state, the function-key label line and the hardware cursor. Pure state and
// the writing rules; range checks and errors live in Console.
class Screen {
 public:
  Screen();

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  Cell& At(int row, int column) { return cells_[row - 1][column - 1]; }

  int Row() const { return row_; }
  int Column() const { return column_; }
  bool PastEnd() const { return past_end_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  Attribute CurrentAttribute() const { return MakeAttribute(foreground_, background_); }

  bool FunctionKeyLineOn() const { return function_key_line_; }
  void SetFunctionKeyLine(bool on) { function_key_line_ = on; }

  bool CursorVisible() const { return cursor_visible_; }
  CursorShape Shape() const { return cursor_shape_; }
  void ShowCursor(CursorShape shape) {
    cursor_visible_ = true;
    cursor_shape_ = shape;
  }
  void HideCursor() { cursor_visible_ = false; }

  // The unchecked operations; arguments are already in range.
  void Clear();
  void SetColour(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
  }
  void MoveTo(int row, int column);
  // Writes code page 437 text at the cursor, with the fits check first.
  void Write(std::string_view text, bool line_end);
  // Writes text cell by cell with no fits check (the line editor's prompt and echo).
  void WriteRaw(std::string_view text);
  void LineEnd();
  // Draws row 25 as the function-key label line in the current colour.
  void DrawFunctionKeyLine();
  // Blanks row 25 in the current colour (the label line taken away).
  void BlankBottomRow();
  // A byte written to the standard output while that is this screen: the cell keeps its
  // attribute, as the PC's teletype output does.
  void Teletype(unsigned char byte);

 private:
  void Put(unsigned char glyph);
  void Advance();
  void NextRow();
  void ScrollTextWindow();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool past_end_ = false;
  int foreground_ = 7;
  int background_ = 0;
  bool function_key_line_ = false;
  bool cursor_visible_ = false;  // hidden from the first operation on
  CursorShape cursor_shape_ = CursorShape::kUnderline;
};

// The number format: a sign position (blank or "-"), the digits, one blank.
std::string FormatNumber(std::int32_t value);

}  // namespace kelvor::screen
