#include "devices/file_name.h"

#include <algorithm>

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

CheckedFileName CheckFileName(std::string_view name) {
  if (name.empty()) return {console::ErrorCode::kBadFileNameOrNumber, {}};
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const bool drive_prefix = upper.size() >= 2 && IsLetter(upper[0]) && upper[1] == ':';
  std::string_view part = upper;
  if (drive_prefix) part.remove_prefix(2);
  if (upper.size() > kMaxFileNameLength || !AcceptablePart(part))
    return {console::ErrorCode::kBadFileName, {}};
  if (drive_prefix) return {console::ErrorCode::kDeviceUnavailable, {}};
  return {std::nullopt, screen::cp437::ToUtf8(upper)};
}

}  // namespace kelvor::devices
