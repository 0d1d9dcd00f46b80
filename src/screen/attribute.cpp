#include "screen/attribute.h"

namespace kelvor::screen {

Attribute MakeAttribute(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<Attribute>(blink | ((background & 0x07) << 4) | (foreground & 0x0F));
}

}  // namespace kelvor::screen
