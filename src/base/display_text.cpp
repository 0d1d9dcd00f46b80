#include "base/display_text.h"

namespace kelvor::base {

std::string ShownText(std::string_view text, char stand_in, ShownBytes kept) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7F;
    const bool dropped = control || (kept == ShownBytes::kPrintableAscii && byte > 0x7F);
    shown += dropped ? stand_in : c;
  }
  return shown;
}

}  // namespace kelvor::base
