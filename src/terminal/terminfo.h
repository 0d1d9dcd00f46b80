#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terminal/colour_form.h"
#include "terminal/renderer.h"

namespace kelvor::terminal {

// The running terminal's terminfo entry, the one place that reads it.

// Loads the entry of $TERM for the terminal on fd; false when there is none.
bool LoadTerminfo(int fd);

// Whether the loaded entry can move the cursor to a place (`cup`); the screen needs it.
bool TerminfoCanPlaceCursor();

// Whether the loaded entry drives its terminal with the fixed ANSI sequences the renderer
// sends: `cup` and `el` in their ANSI forms (CSI row;column H, CSI K), `sgr0` holding the
// ANSI reset (CSI m or CSI 0 m, beside charset shifts or padding), and the colour strings,
// where the entry has any, SGR sequences (CSI ... m). An entry without colours (vt100) is an
// ANSI terminal that ignores the colours; one with other forms (vt52) cannot read the screen.
bool TerminfoSpeaksAnsi();

// What the renderer may use of the loaded entry: back-colour erase, ECH.
void ReadTerminfoCapabilities(TerminalCapabilities& capabilities);

// What the loaded entry says of colours: their count, and 24-bit colour (the RGB or Tc flag).
void ReadTerminfoColours(ColourFacts& facts);

// The key strings of the loaded entry, each with the PC key string it stands for; "" for a
// key the poll drops.
std::vector<std::pair<std::string, std::string>> TerminfoKeys();

}  // namespace kelvor::terminal
