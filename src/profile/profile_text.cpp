#include "profile/profile_text.h"

#include <cstdio>
#include <optional>

#include "profile/profile_error.h"
#include "screen/cp437.h"

namespace kelvor::profile {
namespace {

// One code point of well-formed UTF-8 at pos (moved past it); nullopt for anything else:
// stray continuation bytes, cut sequences, overlong forms, surrogates, beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, code_point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code_point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += extra + 1;
  return code_point;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// "'€' (U+20AC)": the character itself, for the user to find, and its number.
std::string Shown(char32_t code_point) {
  std::string shown = "'";
  cp437::AppendUtf8(shown, code_point);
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
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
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

std::string ToProgramText(std::string_view utf8, const SourceLine& where, std::string_view what) {
  std::string text;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> code_point = DecodeUtf8(utf8, pos);
    if (!code_point) Refuse(where, what, "not UTF-8 text");
    if (IsControl(*code_point))
      Refuse(where, what, "control character " + CodePointName(*code_point));
    const std::optional<unsigned char> byte = cp437::FromUnicode(*code_point);
    if (!byte) Refuse(where, what, Shown(*code_point) + " is not in code page 437");
    if (*byte < 0x20 || *byte == 0x7F) {
      Refuse(where, what, Shown(*code_point) + " is a control code in code page 437");
    }
    text += static_cast<char>(*byte);
  }
  return text;
}

}  // namespace kelvor::profile
