#include "devices/file_name.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "screen/cp437.h"

// Device names of the PC (CON, PRN, NUL, LPT1, COM1, ...) name devices only there; here they
// are ordinary file names in the current directory and pass the checks like any other.
namespace kelvor::devices {
namespace {

// Characters a file name may not hold. The separators are among them: the file stays in the
// current directory. The colon of a drive prefix is taken off before this applies.
constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|*?/\\";

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The capital of each small letter 0x80-0xA4 of the code page; 0 for the bytes there that
// are not small letters.
constexpr std::array<unsigned char, 0x25> kCapitals = {
    0,   0x9A, 0x90, 'A', 0x8E, 'A', 0x8F, 0x80,  // Ç ü é â ä à å ç
    'E', 'E',  'E',  'I', 'I',  'I', 0,    0,     // ê ë è ï î ì Ä Å
    0,   0x92, 0,    'O', 0x99, 'O', 'U',  'U',   // É æ Æ ô ö ò û ù
    'Y', 0,    0,    0,   0,    0,   0,    0,     // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'A', 'I',  'O',  'U', 0xA5,                   // á í ó ú ñ
};

char Capital(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80) return base::AsciiUpper(c);
  if (byte >= 0x80 + kCapitals.size()) return c;
  const unsigned char capital = kCapitals[byte - 0x80];
  return capital != 0 ? static_cast<char>(capital) : c;
}

bool AcceptablePart(std::string_view part) {
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (kRefusedCharacters.find(c) != std::string_view::npos) return false;
  }
  // ".", ".." and hidden names like ".APP"; a lone dot can only be the whole part.
  if (!part.empty() && part.front() == '.') return false;
  return std::count(part.begin(), part.end(), '.') <= 1;
}

}  // namespace

std::string UpperCaseFileName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = Capital(c);
  return upper;
}

CheckedFileName CheckFileName(std::string_view name) {
  if (name.empty()) return {console::ErrorCode::kBadFileNameOrNumber, {}};
  const std::string upper = UpperCaseFileName(name);
  const bool drive_prefix = upper.size() >= 2 && IsLetter(upper[0]) && upper[1] == ':';
  std::string_view part = upper;
  if (drive_prefix) part.remove_prefix(2);
  if (upper.size() > kMaxFileNameLength || !AcceptablePart(part))
    return {console::ErrorCode::kBadFileName, {}};
  if (drive_prefix) return {console::ErrorCode::kDeviceUnavailable, {}};
  return {std::nullopt, screen::cp437::ToUtf8(upper)};
}

}  // namespace kelvor::devices
