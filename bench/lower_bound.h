#pragma once

#include <cstddef>

#include "screen/screen.h"

namespace kelvor::bench {

// The fewest bytes any output could take to go from one frame to the next, counting only the
// glyphs that must appear: the UTF-8 bytes of every cell that changed (glyph or colours)
// and is not a blank. Moves, colours and erases cost nothing here.
std::size_t LowerBoundBytes(const console::Screen& before, const console::Screen& after);

// The same from an erased terminal: every cell that is not a blank.
std::size_t LowerBoundBytes(const console::Screen& first);

}  // namespace kelvor::bench
