#pragma once

#include <string>

#include "glyph_floors.h"
#include "screen/screen.h"

namespace kelvor::bench {

// A plain full repaint of a frame, the simplest correct output: from the home position every
// cell of every row in turn, an SGR wherever the colours change, then the cursor.
std::string FullRepaint(const screen::Screen& screen, WireFormat format);

}  // namespace kelvor::bench
