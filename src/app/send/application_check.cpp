#include "app/send/application_check.h"

#include <algorithm>

namespace kelvor::send {
namespace {

constexpr std::size_t kLineCount = 21;
constexpr std::size_t kFirstFieldLine = 9;  // counted from 1

// Whether the text is UTF-8 with at least one character beyond ASCII: what an editor that
// re-saved the file would have made of its code page 437 letters.
bool LooksLikeUtf8(std::string_view text) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    beyond_ascii = true;
    i += length;
  }
  return beyond_ascii;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::string where = "line " + std::to_string(lines.size() + 1);
    if (byte == '\r') {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
        throw NotAnApplication(where + " has a carriage return without a line feed");
      }
      lines.emplace_back(bytes.substr(start, i - start));
      start = i + 2;
      ++i;
      if (lines.size() > kLineCount) break;
      continue;
    }
    if (byte == '\n') throw NotAnApplication(where + " ends without a carriage return");
    if (byte < 0x20) throw NotAnApplication(where + " holds a control character");
  }
  if (start < bytes.size() && lines.size() <= kLineCount) {
    throw NotAnApplication("the last line has no line end");
  }
  return lines;
}

void Expect(bool holds, std::size_t line, const std::string& what) {
  if (!holds) throw NotAnApplication("line " + std::to_string(line) + " is not " + what);
}

}  // namespace

CheckedApplication CheckApplicationFile(std::string_view bytes) {
  if (bytes.size() > kMostApplicationBytes) {
    throw NotAnApplication("it is larger than an application file can be");
  }
  if (bytes.starts_with("\xEF\xBB\xBF") || LooksLikeUtf8(bytes)) {
    throw NotAnApplication("it is UTF-8 text, not code page 437 (was it saved by an editor?)");
  }
  CheckedApplication checked;
  checked.lines = SplitLines(bytes);
  if (checked.lines.size() != kLineCount) {
    throw NotAnApplication(checked.lines.size() > kLineCount
                               ? std::string("it has more than 21 lines")
                               : "it has " + std::to_string(checked.lines.size()) +
                                     " lines, not 21");
  }
  const auto& lines = checked.lines;
  Expect(lines[4].empty(), 5, "empty");
  Expect(lines[5] == " ", 6, "one blank");
  Expect(lines[6] == std::string(55, '_'), 7, "55 underscores");
  Expect(lines[7] == " ", 8, "one blank");
  Expect(lines[20].empty(), 21, "empty");
  for (std::size_t i = 0; i < form::kFieldLayouts.size(); ++i) {
    const form::FieldLayout& layout = form::kFieldLayouts[i];
    const std::string& line = lines[kFirstFieldLine - 1 + i];
    Expect(line.starts_with(layout.file_label), kFirstFieldLine + i,
           "the label \"" + std::string(layout.file_label) + "\" and its value");
    checked.record[layout.field] = line.substr(layout.file_label.size());
  }
  const std::string applicant =
      checked.record[form::Field::kFirstName] + " " + checked.record[form::Field::kLastName];
  Expect(lines[0].ends_with(" Application for " + applicant), 1,
         "the title naming the applicant of lines 9 and 10");
  return checked;
}

std::string SentApplicationName(const form::ApplicantRecord& record) {
  std::string base = form::ApplicationFileName(record);
  base.resize(base.size() - 4);  // ".APP"
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!kept) c = '_';
  }
  return (base.empty() ? "APPLY" : base) + ".APP";
}

}  // namespace kelvor::send
