#pragma once

#include <array>
#include <cstddef>

#include "console/line_editor.h"
#include "screen/screen.h"

namespace kelvor::console {

struct CellPlace {
  int row;
  int column;
};

// Where each character of the line editor's text is on the screen. The text starts at the
// cursor's cell and runs on cell by cell, wrapping from column 80 to column 1 of the next
// row, and its rows follow the text window as it scrolls.
class TextCells {
 public:
  // The text starts at the screen's cursor, which is not past the end.
  explicit TextCells(screen::Screen& screen);

  // The cell of the character at index (up to kMaxLineLength: the cell after a full
  // text), placing its row first, which may scroll the text window.
  CellPlace PlaceOf(std::size_t index);

  // Writes the cell of a character in the current colour.
  void Put(std::size_t index, unsigned char glyph);

 private:
  // The rows a full text and the cell after it can span when it starts in column 80.
  static constexpr std::size_t kMaxRows =
      (screen::kColumns - 1 + kMaxLineLength) / screen::kColumns + 1;

  int RowOf(std::size_t text_row);
  void ScrollWindow();

  screen::Screen& screen_;
  int first_column_;
  std::array<int, kMaxRows> rows_{};  // the screen row of each placed row of the text
  std::size_t placed_ = 1;
};

}  // namespace kelvor::console
