#include "editor_screen_check.h"

#include "console/line_editor.h"
#include "fuzz_check.h"

namespace kelvor::fuzz {

using screen::kColumns;
using screen::kTextWindowRows;

void CheckEditedLineOnScreen(const screen::Screen& before, const screen::Screen& after,
                             int first_row, int first_column, std::string_view text) {
  const screen::Cell blank{' ', after.CurrentAttribute()};
  // The cells a full text and the cell after it can take, in reading order from the first.
  const int first = (first_row - 1) * kColumns + (first_column - 1);
  const int reach = first + static_cast<int>(console::kMaxLineLength) + 1;
  bool freed = true;  // still among the blanked cells after the text's end
  for (int linear = 0; linear < kTextWindowRows * kColumns; ++linear) {
    const int row = linear / kColumns + 1;
    const int column = linear % kColumns + 1;
    const screen::Cell& now = after.At(row, column);
    const screen::Cell& was = before.At(row, column);
    const int index = linear - first;
    if (index < 0 || linear >= reach) {
      Require(now == was, "the editor writes only the cells of its text");
    } else if (index < static_cast<int>(text.size())) {
      Require(now == screen::Cell{static_cast<unsigned char>(text[index]), blank.attribute},
              "the screen shows the text as returned, in the current colour");
    } else {
      if (now != blank) freed = false;
      Require(freed ? now == blank : now == was,
              "after the text, blanked cells, then the cells as they were");
    }
  }
}

}  // namespace kelvor::fuzz
