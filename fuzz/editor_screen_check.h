#pragma once

#include <string_view>

#include "screen/screen.h"

namespace kelvor::fuzz {

// For a line edited from row 19 or above, where even 255 characters never reach row 24 and
// so never scroll: the screen after the editor returned shows the text from its first cell
// on, in the current colour; after it, cells the text once reached and no longer does are
// blank in that colour, then the cells are as they were; every other cell of rows 1-24 is as
// it was. Aborts, naming the property, when that is not so.
void CheckEditedLineOnScreen(const screen::Screen& before, const screen::Screen& after,
                             int first_row, int first_column, std::string_view text);

}  // namespace kelvor::fuzz
