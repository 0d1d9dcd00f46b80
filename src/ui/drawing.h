#pragma once

#include <string_view>

#include "console/console.h"

// The drawing steps the screens share. Every text ends with a line end, so each leaves the
// cursor in column 1 below its last text.
namespace kelvor::ui {

// Prints a UTF-8 source text as code page 437 at a place, with a line end.
void PrintAt(console::Console& console, int row, int column, std::string_view utf8);

// The double rule under the menu bar, row 3.
void DrawRule(console::Console& console);

// count rows of the shade glyph from row first, columns 1-78.
void ShadeRows(console::Console& console, int first, int count);

// Where a frame stands: its top and bottom rows, its left side, and the blanks between its
// sides.
struct FramePlace {
  int top;
  int bottom;
  int left;
  int inner_width;
};

// A frame of double top and bottom rules and single sides, blank inside, in the frame
// colours: the drop-down boxes, the entry form, the echo list.
void DrawFrame(console::Console& console, const FramePlace& place);

}  // namespace kelvor::ui
