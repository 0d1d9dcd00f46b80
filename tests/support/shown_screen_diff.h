#pragma once

#include <string>

#include "screen/screen.h"
#include "support/vterm_screen.h"

// What an emulated terminal shows, set against the screen model it should show.
namespace kelvor::test_support {

// The differences, cell by cell (glyph and PC colours), over rows 1 to `rows`: "" when every
// cell agrees, else a short list of the differing runs of cells on each row with what was
// expected and what is shown. A blank model cell matches an erased terminal cell.
std::string ShownScreenDiff(const VtermScreen& shown, const screen::Screen& model, int rows,
                            Brights brights = Brights::kPalette);

// The emulated screen's text, one line per row.
std::string ShownText(const VtermScreen& shown);

}  // namespace kelvor::test_support
