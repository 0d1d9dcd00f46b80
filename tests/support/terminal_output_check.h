#pragma once

#include <string>
#include <string_view>

namespace kelvor::test_support {

// The control bytes (0x00-0x1F and 0x7F) in a program's terminal output other than ESC
// opening an escape sequence, CR, LF, BS and BEL, and any control byte inside a sequence:
// "" when there are none, else where the first few stand. A glyph sent as such a byte would be
// taken by the terminal as a control.
std::string StrayControlBytes(std::string_view output);

// How many control sequences (CSI ... final) with this final byte the output holds: 'b' counts
// repeats (REP), which many terminals drop.
int ControlSequences(std::string_view output, char final);

}  // namespace kelvor::test_support
