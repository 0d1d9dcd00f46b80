#include "ftn/wire_file_name.h"

#include <optional>

namespace kelvor::ftn {
namespace {

constexpr std::string_view kSafeCharacters = "!#$%&()+-.=@_";
constexpr std::string_view kHexDigits = "0123456789abcdef";

bool SentAsItIs(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kSafeCharacters.find(c) != std::string_view::npos;
}

std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The byte written by the two hexadecimal digits at `at`, if they are two.
std::optional<char> HexByte(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const auto high = HexValue(text[at]);
  const auto low = HexValue(text[at + 1]);
  if (!high || !low) return std::nullopt;
  return static_cast<char>(*high * 16 + *low);
}

}  // namespace

std::string WireFileName(std::string_view name) {
  std::string wire;
  wire.reserve(name.size());
  for (const char c : name) {
    if (SentAsItIs(c)) {
      wire += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    wire += "\\x";
    wire += kHexDigits[byte >> 4];
    wire += kHexDigits[byte & 0x0F];
  }
  return wire;
}

std::string DecodedWireFileName(std::string_view wire) {
  std::string name;
  name.reserve(wire.size());
  for (std::size_t at = 0; at < wire.size(); ++at) {
    if (wire[at] == '\\') {
      const bool long_form = at + 1 < wire.size() && (wire[at + 1] == 'x' || wire[at + 1] == 'X');
      if (const auto byte = HexByte(wire, at + (long_form ? 2 : 1))) {
        name += *byte;
        at += long_form ? 3 : 2;
        continue;
      }
    }
    name += wire[at];
  }
  return name;
}

}  // namespace kelvor::ftn
