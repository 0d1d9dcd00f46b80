#pragma once

#include <string>

#include "terminal/renderer.h"

namespace kelvor::bench {

// What the program's host finds for a terminal: the colour form of the terminfo entry `term`
// (with COLORTERM=truecolor where colorterm_24_bit), its back-colour-erase and ECH, the Linux
// console's cursor shapes for an entry named linux..., and glyphs as code page 437 bytes in a
// code page 437 locale. Sets TERM to `term`.
terminal::TerminalCapabilities CapabilitiesOf(const std::string& term, bool cp437_locale,
                                              bool colorterm_24_bit = false);

}  // namespace kelvor::bench
