#include "support/cp437_wire.h"

#include "screen/cp437.h"

namespace kelvor::test_support {

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out += byte;
    } else {
      screen::cp437::AppendUtf8(out, screen::cp437::ToUnicode(code));
    }
  }
  return out;
}

}  // namespace kelvor::test_support
