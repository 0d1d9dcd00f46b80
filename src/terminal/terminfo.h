#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terminal/renderer.h"

namespace kelvor::terminal {

// The running terminal's terminfo entry, the one place that reads it.

// Loads the entry of $TERM for the terminal on fd; false when there is none.
bool LoadTerminfo(int fd);

// Whether the loaded entry can move the cursor to a place (`cup`); the screen needs it.
bool TerminfoCanPlaceCursor();

// What the renderer may use of the loaded entry: colours, back-colour erase, ECH.
void ReadTerminfoCapabilities(TerminalCapabilities& capabilities);

// The key strings of the loaded entry, each with the PC key string it stands for; "" for a
// key the poll drops.
std::vector<std::pair<std::string, std::string>> TerminfoKeys();

}  // namespace kelvor::terminal
