#pragma once

#include <string>

#include "terminal/renderer.h"

namespace kelvor::bench {

// What the program's host finds for a terminal: the colours, back-colour-erase and ECH of the
// terminfo entry `term`, the Linux console's cursor shapes for an entry named linux..., and
// glyphs as code page 437 bytes in a code page 437 locale. Sets TERM to `term`.
terminal::TerminalCapabilities CapabilitiesOf(const std::string& term, bool cp437_locale);

}  // namespace kelvor::bench
