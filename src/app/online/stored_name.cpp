#include "app/online/stored_name.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace kelvor::online {
namespace {

constexpr std::string_view kExtension = ".APP";
constexpr std::string_view kEmptyBase = "NONAME";
// Every character the name checks refuse, the dot beside them, and what a shell takes as
// more than a letter of a name in an unquoted command (`rm *`, `for f in *`): a blank, `$`, a
// backquote, parentheses, `;`, `&` and `|`. A base holds none of these.
constexpr std::string_view kReplaced = "\"+,:;<=>[]|*?/\\. $`()&";
// Nor does it start with this: `rm *` would take the name as an option.
constexpr char kOptionMark = '-';
constexpr char kReplacement = '_';

constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsDeviceName(std::string_view stem) {
  const std::string upper = base::AsciiUpper(stem);
  return std::find(kDeviceNames.begin(), kDeviceNames.end(), upper) != kDeviceNames.end();
}

}  // namespace

std::string ConfinedFileName(std::string_view name) {
  std::string_view base = name;
  std::string_view extension;
  if (base.ends_with(kExtension)) {
    base.remove_suffix(kExtension.size());
    extension = kExtension;
  }
  std::string confined;
  for (const char c : base) {
    const bool control = static_cast<unsigned char>(c) < 32 || c == '\x7f';
    confined += control || kReplaced.find(c) != std::string_view::npos ? kReplacement : c;
  }
  if (confined.starts_with(kOptionMark)) confined.front() = kReplacement;
  if (confined.empty()) confined = kEmptyBase;
  if (IsDeviceName(confined)) confined.insert(confined.begin(), kReplacement);
  return confined + std::string(extension);
}

std::string NameVariant(std::string_view host_name, int n) {
  if (n <= 1) return std::string(host_name);
  const std::size_t dot = host_name.rfind('.');
  const std::string_view base =
      dot == std::string_view::npos ? host_name : host_name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : host_name.substr(dot);
  return std::string(base) + "-" + std::to_string(n) + std::string(extension);
}

}  // namespace kelvor::online
