#include "profile/area_list.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "profile/profile_error.h"
#include "profile/profile_text.h"

namespace kelvor::profile {
namespace {

constexpr char kNoBreakSpace = '\xFF';  // code page 437

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

std::vector<ListedEcho> ReadAreaList(std::string_view text, std::string_view file) {
  std::vector<ListedEcho> echoes;
  std::map<std::string, int> line_of_tag;  // upper case
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SourceLine where{file, static_cast<int>(i + 1)};
    const std::string_view line = lines[i];
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.starts_with(';')) continue;
    if (line.front() == ' ' || line.front() == '\t') {
      throw ProfileError(file, where.number,
                         "the line starts with a blank; a tag holds no blanks and starts "
                         "the line");
    }
    const std::size_t tag_end = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view tag_as_written = line.substr(0, tag_end);
    std::string tag = ToProgramText(tag_as_written, where, "the tag");
    if (tag.find(kNoBreakSpace) != std::string::npos) {
      throw ProfileError(
          file, where.number,
          "the tag " + std::string(tag_as_written) + " holds a blank (a no-break space)");
    }
    std::string description = ToProgramText(TrimBlanks(line.substr(tag_end)), where,
                                            "the description of " + std::string(tag_as_written));
    const auto [earlier, first_time] = line_of_tag.emplace(UpperCase(tag), where.number);
    if (!first_time) {
      throw ProfileError(file, where.number,
                         "the tag " + std::string(tag_as_written) +
                             " is listed twice; first on line " + std::to_string(earlier->second));
    }
    echoes.push_back({{std::move(tag), std::move(description)}, where.number});
  }
  if (echoes.empty()) throw ProfileError(file, 0, "no echo is listed");
  return echoes;
}

}  // namespace kelvor::profile
