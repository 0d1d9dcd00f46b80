#pragma once

#include <string>

namespace kelvor::terminal {

// What a window too small for the screen shows instead: what the program needs, what the
// window has, and the way out. Its lines are wrapped between words at the window's width
// and end with CR LF between them, so that no word is cut by the terminal's own wrap; a word
// wider than the window alone is cut at its width.
std::string TooSmallNotice(int rows, int columns);

}  // namespace kelvor::terminal
