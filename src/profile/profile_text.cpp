#include "profile/profile_text.h"

#include <cstdio>
#include <optional>

#include "profile/profile_error.h"
#include "screen/cp437.h"
#include "screen/utf8.h"

namespace kelvor::profile {
namespace {

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// "'€' (U+20AC)": the character itself, for the user to find, and its number.
std::string Shown(char32_t code_point) {
  std::string shown = "'";
  screen::utf8::Append(shown, code_point);
  return shown + "' (" + CodePointName(code_point) + ")";
}

[[noreturn]] void Refuse(const SourceLine& where, std::string_view what,
                         const std::string& reason) {
  throw ProfileError(where.file, where.number, std::string(what) + ": " + reason);
}

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ToProgramText(std::string_view utf8_text, const SourceLine& where,
                          std::string_view what) {
  std::string text;
  for (std::size_t pos = 0; pos < utf8_text.size();) {
    const screen::utf8::Decoded decoded = screen::utf8::DecodeOne(utf8_text.substr(pos));
    if (decoded.result != screen::utf8::Result::kCharacter) Refuse(where, what, "not UTF-8 text");
    const char32_t code_point = decoded.code_point;
    pos += decoded.length;
    if (IsControl(code_point))
      Refuse(where, what, "control character " + CodePointName(code_point));
    const std::optional<unsigned char> byte = screen::cp437::FromUnicode(code_point);
    if (!byte) Refuse(where, what, Shown(code_point) + " is not in code page 437");
    if (*byte < 0x20 || *byte == 0x7F) {
      Refuse(where, what, Shown(code_point) + " is a control code in code page 437");
    }
    text += static_cast<char>(*byte);
  }
  return text;
}

}  // namespace kelvor::profile
