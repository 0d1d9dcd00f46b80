// The file-name checks under any name.
//
// Input: the name, in code page 437.
//
// Checked: only the errors the checks give (52 empty, 64 a broken rule, 68 a drive); an
// accepted name is a file of the current directory: no separator, no leading dot, no
// control character, no more than 129 characters, and it is the given name in UTF-8 with
// every small letter (a-z and the code page's accented ones) made a capital and nothing else
// changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/file_name.h"
#include "fuzz_check.h"
#include "screen/cp437.h"

namespace kelvor::fuzz {
namespace {

// The code page 437 bytes of a UTF-8 text, or "" when a character has no byte.
std::string Cp437Of(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > utf8.size()) return {};
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    const auto byte = screen::cp437::FromUnicode(code_point);
    if (!byte) return {};
    bytes += static_cast<char>(*byte);
    i += length;
  }
  return bytes;
}

// The small letters: a-z and the code page's accented ones.
bool IsSmallLetter(char c) {
  constexpr std::string_view kSmallLetters =
      "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x91\x93\x94\x95\x96\x97\x98\xA0\xA1"
      "\xA2\xA3\xA4";
  return (c >= 'a' && c <= 'z') || kSmallLetters.find(c) != std::string_view::npos;
}

void CheckAccepted(std::string_view name, const std::string& host_name) {
  Require(name.size() <= devices::kMaxFileNameLength,
          "an accepted name has at most 129 characters");
  Require(name.front() != '.', "an accepted name never starts with a dot");
  for (const char c : name) {
    Require(static_cast<unsigned char>(c) >= 32, "an accepted name holds no control character");
    Require(c != '/' && c != '\\', "an accepted name holds no path separator");
  }
  Require(host_name.find_first_of("/\\") == std::string::npos,
          "the stored name holds no path separator");
  Require(host_name.front() != '.', "the stored name never starts with a dot");
  const std::string stored = Cp437Of(host_name);
  Require(stored.size() == name.size(), "the stored name is the name in UTF-8");
  for (std::size_t i = 0; i < name.size(); ++i) {
    Require(!IsSmallLetter(stored[i]), "the stored name holds no small letter");
    Require(stored[i] == name[i] || IsSmallLetter(name[i]),
            "only small letters change on the way to the stored name");
  }
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const devices::CheckedFileName checked = devices::CheckFileName(name);
  if (!checked.error) {
    CheckAccepted(name, checked.host_name);
    return 0;
  }
  switch (*checked.error) {
    case console::ErrorCode::kBadFileNameOrNumber:
      Require(name.empty(), "error 52 only for the empty name");
      break;
    case console::ErrorCode::kBadFileName:
    case console::ErrorCode::kDeviceUnavailable:
      Require(!name.empty(), "the empty name is error 52");
      break;
    default:
      Require(false, "the name checks give only 52, 64 or 68");
  }
  Require(checked.host_name.empty(), "a refused name has no stored name");
  return 0;
}
