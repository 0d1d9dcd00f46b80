#include "profile/area_list.h"

#include <algorithm>
#include <map>
#include <string>

#include "base/ascii.h"
#include "profile/profile_text.h"
#include "screen/cp437.h"
#include "screen/utf8.h"

namespace kelvor::profile {
namespace {

constexpr char kNoBreakSpace = '\xFF';  // code page 437
constexpr char kEndOfFile = '\x1A';     // Ctrl-Z, which DOS editors put at a file's end
constexpr std::size_t kTabStop = 8;

bool IsUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const screen::utf8::Decoded decoded = screen::utf8::DecodeOne(text.substr(pos));
    if (decoded.result != screen::utf8::Result::kCharacter) return false;
    pos += decoded.length;
  }
  return true;
}

// A DOS-era list, in code page 437, as UTF-8; its control bytes (tabs, line ends) stay what
// they are rather than become the glyphs the PC shows for them.
std::string Cp437AsUtf8(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      screen::utf8::Append(out, screen::cp437::ToUnicode(byte));
    }
  }
  return out;
}

// Each tab as the blanks up to the next multiple of 8 characters of the description.
std::string ExpandTabs(std::string_view utf8_text) {
  std::string out;
  std::size_t column = 0;
  for (const char c : utf8_text) {
    if (c == '\t') {
      const std::size_t blanks = kTabStop - column % kTabStop;
      out.append(blanks, ' ');
      column += blanks;
      continue;
    }
    out += c;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;  // not a continuation byte
  }
  return out;
}

// One line that is not a comment. Throws ProfileError for a fault in it; a tag is taken
// as listed even when its description is refused, so that a second listing is found.
void ReadEcho(std::string_view line, const SourceLine& where,
              std::map<std::string, int>& line_of_tag, std::vector<ListedEcho>& echoes) {
  if (line.front() == ' ' || line.front() == '\t') {
    throw ProfileError(where.file, where.number,
                       "the line starts with a blank; a tag holds no blanks and starts the line");
  }
  const std::size_t tag_end = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view tag_as_written = line.substr(0, tag_end);
  std::string tag = ToProgramText(tag_as_written, where, "the tag");
  if (tag.find(kNoBreakSpace) != std::string::npos) {
    throw ProfileError(
        where.file, where.number,
        "the tag " + std::string(tag_as_written) + " holds a blank (a no-break space)");
  }
  const auto [earlier, first_time] = line_of_tag.emplace(base::AsciiUpper(tag), where.number);
  if (!first_time) {
    throw ProfileError(where.file, where.number,
                       "the tag " + std::string(tag_as_written) +
                           " is listed twice; first on line " + std::to_string(earlier->second));
  }
  std::string description = ToProgramText(ExpandTabs(TrimBlanks(line.substr(tag_end))), where,
                                          "the description of " + std::string(tag_as_written));
  echoes.push_back({{std::move(tag), std::move(description)}, where.number});
}

}  // namespace

std::vector<ListedEcho> ReadAreaList(std::string_view text, std::string_view file,
                                     Diagnostics& diagnostics) {
  while (text.ends_with(kEndOfFile)) text.remove_suffix(1);
  std::string converted;
  if (!text.starts_with(kByteOrderMark) && !IsUtf8(text)) {
    diagnostics.Add(Severity::kNote, file, 0, "not UTF-8 text: read as code page 437");
    converted = Cp437AsUtf8(text);
    text = converted;
  }
  std::vector<ListedEcho> echoes;
  std::map<std::string, int> line_of_tag;  // upper case
  bool listed = false;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SourceLine where{file, static_cast<int>(i + 1)};
    const std::string_view trimmed = TrimBlanks(lines[i]);
    if (trimmed.empty() || trimmed.starts_with(';')) continue;
    listed = true;
    try {
      ReadEcho(lines[i], where, line_of_tag, echoes);
    } catch (const ProfileError& error) {
      diagnostics.Add(error);
    }
  }
  if (!listed) diagnostics.Add(Severity::kWarning, file, 0, std::string(kNoEchoListed));
  return echoes;
}

}  // namespace kelvor::profile
