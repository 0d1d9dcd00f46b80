// A row of the text is placed when the text (or the editing position) first reaches it:
// below the row before, or, when that would leave the text window, on row 24 after
// scrolling rows 1-24 up, just as Print places a wrapped line. A scroll moves every placed
// row of the window up by one. Row 25 lies outside the window and stays where it is, so a
// text started there goes on at row 24. A text never spans more than five rows, so none of
// its rows scrolls off the top.
#include "console/text_cells.h"

namespace kelvor::console {

TextCells::TextCells(screen::Screen& screen) : screen_(screen), first_column_(screen.Column()) {
  rows_[0] = screen.Row();
}

CellPlace TextCells::PlaceOf(std::size_t index) {
  const std::size_t linear = static_cast<std::size_t>(first_column_ - 1) + index;
  return {RowOf(linear / screen::kColumns), static_cast<int>(linear % screen::kColumns) + 1};
}

void TextCells::Put(std::size_t index, unsigned char glyph) {
  const CellPlace place = PlaceOf(index);
  screen_.At(place.row, place.column) = screen::Cell{glyph, screen_.CurrentAttribute()};
}

int TextCells::RowOf(std::size_t text_row) {
  while (placed_ <= text_row) {
    const int above = rows_[placed_ - 1];
    if (above >= screen::kTextWindowRows) {
      ScrollWindow();
      rows_[placed_] = screen::kTextWindowRows;
    } else {
      rows_[placed_] = above + 1;
    }
    ++placed_;
  }
  return rows_[text_row];
}

void TextCells::ScrollWindow() {
  screen_.MoveTo(screen::kTextWindowRows, 1);
  screen_.LineEnd();  // scrolls, filling row 24 in the current colour
  for (std::size_t k = 0; k < placed_; ++k) {
    if (rows_[k] <= screen::kTextWindowRows) --rows_[k];
  }
}

}  // namespace kelvor::console
