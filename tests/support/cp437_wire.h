#pragma once

#include <string>
#include <string_view>

namespace kelvor::test_support {

// Code page 437 output as UTF-8 for the emulator. Escape sequences are 7-bit, so only the
// bytes from 0x80 up are glyphs that differ; bytes below pass as they are, controls included,
// just as a code page 437 terminal would take them.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace kelvor::test_support
