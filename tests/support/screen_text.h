#pragma once

#include <string>

#include "screen/screen.h"

// Readable views of a screen model for assertions and fixtures.
namespace kelvor::test_support {

// The glyphs of cells [first, first + count) of a row, as UTF-8.
std::string TextAt(const screen::Screen& screen, int row, int first_column = 1, int count = 80);

// Colour of a cell as "foreground/background", with a leading "*" when it blinks.
std::string ColourAt(const screen::Screen& screen, int row, int column);

// Whether every cell of the range has this colour ("1/3").
bool AllColoured(const screen::Screen& screen, int row, int first_column, int count,
                 const std::string& colour);

// A fixture text: 25 lines of glyphs between bars, a legend of the colour letters, then
// 25 lines of colour letters, one per cell.
std::string ScreenFixture(const screen::Screen& screen);

// "" when the two screens agree cell by cell (glyph and colour), else the first differing
// rows of each, short enough to read in a test failure.
std::string ScreenDifference(const screen::Screen& expected, const screen::Screen& actual);

// The fixture file tests/fixtures/<name>, or "" if it does not exist.
std::string ReadFixture(const std::string& name);

// Writes the fixture for a screen beside the test run (for review when a comparison fails).
std::string WriteActualFixture(const std::string& name, const screen::Screen& screen);

}  // namespace kelvor::test_support
