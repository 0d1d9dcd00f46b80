#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace kelvor::console {

// The longest text the line editor holds.
inline constexpr std::size_t kMaxLineLength = 255;

// Reads one line of typed text at the cursor, echoing it on the screen, and returns it
// exactly as typed (code page 437). With line_end_after, a line end follows Enter. The text
// starts as initial (its first kMaxLineLength characters), shown, editable, with the editing
// position at its end. Ctrl-C and Ctrl-Break end the program (ProgramEnd is thrown).
std::string LineInput(Console& console, bool line_end_after, std::string_view initial = {});

// Prints the prompt at the cursor (no fits check, no "? "), reads a line with a line end
// after it and returns the one value in it; a line with more than one value prints
// "Redo from start" and asks again.
std::string InputLine(Console& console, std::string_view prompt);

}  // namespace kelvor::console
