#pragma once

#include <cstdint>

namespace kelvor::screen {

// The PC colour text attribute byte: bit 7 blink, bits 4-6 background, bits 0-3 foreground.
using Attribute = std::uint8_t;

// Foreground 0-31 (16-31: blinking foreground minus 16), background 0-15 (8-15 shown as minus 8).
Attribute MakeAttribute(int foreground, int background);

inline int ForegroundOf(Attribute a) {
  return a & 0x0F;
}
inline int BackgroundOf(Attribute a) {
  return (a >> 4) & 0x07;
}
inline bool BlinksIn(Attribute a) {
  return (a & 0x80) != 0;
}

}  // namespace kelvor::screen
