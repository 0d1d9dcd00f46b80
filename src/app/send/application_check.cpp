#include "app/send/application_check.h"

#include <array>

#include "app/form/application_lines.h"
#include "console/editor_keys.h"
#include "devices/file_name.h"
#include "screen/utf8.h"

namespace kelvor::send {
namespace {

using form::ApplicationLine;
using form::kApplicationLineCount;
using form::LineKind;

// Whether the bytes are well-formed UTF-8 with at least one character beyond ASCII (or open
// with its byte order mark): what an editor that re-saved the file would have made of its
// code page 437 letters. Code page 437 text can be that too by chance, so it is only a hint
// for a file that fails the layout.
bool LooksLikeUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  bool beyond_ascii = false;
  while (!bytes.empty()) {
    const screen::utf8::Decoded decoded = screen::utf8::DecodeOne(bytes);
    if (decoded.result != screen::utf8::Result::kCharacter) return false;
    beyond_ascii = beyond_ascii || decoded.code_point >= 0x80;
    bytes.remove_prefix(decoded.length);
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
      if (lines.size() > kApplicationLineCount) break;
      continue;
    }
    if (byte == '\n') throw NotAnApplication(where + " ends without a carriage return");
    // The control characters the line editor types are the applicant's; any other is not.
    if (byte < 0x20 && !console::IsTypedControl(byte)) {
      throw NotAnApplication(where + " holds a control character");
    }
  }
  if (start < bytes.size() && lines.size() <= kApplicationLineCount) {
    throw NotAnApplication("the last line has no line end");
  }
  return lines;
}

void Expect(bool holds, std::size_t number, const std::string& what) {
  if (!holds) throw NotAnApplication("line " + std::to_string(number) + " is not " + what);
}

std::string Described(std::string_view text) {
  if (text.empty()) return "empty";
  if (text == " ") return "one blank";
  if (text == form::kRule) return std::to_string(text.size()) + " underscores";
  return "\"" + std::string(text) + "\"";
}

// The lines held to the description; the record read from its field lines.
CheckedApplication CheckLayout(std::string_view bytes) {
  CheckedApplication checked;
  checked.lines = SplitLines(bytes);
  const std::size_t count = checked.lines.size();
  if (count != kApplicationLineCount) {
    throw NotAnApplication(count > kApplicationLineCount
                               ? "it has more than " + std::to_string(kApplicationLineCount) +
                                     " lines"
                               : "it has " + std::to_string(count) + " lines, not " +
                                     std::to_string(kApplicationLineCount));
  }
  std::size_t title = 0;
  std::array<std::size_t, 2> name_lines{};  // the first and the last name's, from 1
  for (std::size_t i = 0; i < kApplicationLineCount; ++i) {
    const ApplicationLine& line = form::kApplicationLines[i];
    const std::string& text = checked.lines[i];
    switch (line.kind) {
      case LineKind::kTitle:
        title = i;
        break;
      case LineKind::kNetworkText:
        break;
      case LineKind::kFixed:
        Expect(text == line.text, i + 1, Described(line.text));
        break;
      case LineKind::kField:
        Expect(text.starts_with(line.text), i + 1,
               "the label \"" + std::string(line.text) + "\" and its value");
        checked.record[line.field] = text.substr(line.text.size());
        if (line.field == form::Field::kFirstName) name_lines[0] = i + 1;
        if (line.field == form::Field::kLastName) name_lines[1] = i + 1;
        break;
    }
  }
  const std::string applicant =
      checked.record[form::Field::kFirstName] + " " + checked.record[form::Field::kLastName];
  Expect(checked.lines[title].ends_with(std::string(form::kTitleWords) + applicant), title + 1,
         "the title naming the applicant of lines " + std::to_string(name_lines[0]) + " and " +
             std::to_string(name_lines[1]));
  return checked;
}

}  // namespace

CheckedApplication CheckApplicationFile(std::string_view bytes) {
  if (bytes.size() > kMostApplicationBytes) {
    throw NotAnApplication("it is larger than an application file can be");
  }
  try {
    return CheckLayout(bytes);
  } catch (const NotAnApplication& error) {
    if (!LooksLikeUtf8(bytes)) throw;
    throw NotAnApplication(
        std::string("it is UTF-8 text, not code page 437 (was it saved by an editor?): ") +
        error.what());
  }
}

std::string SentApplicationName(const form::ApplicantRecord& record) {
  const std::string written = form::ApplicationFileName(record);
  const devices::CheckedFileName stored = devices::CheckFileName(written);
  if (!stored.error) return stored.host_name;
  // Not a name the program can have written (an empty last name, a separator): the file was
  // named by hand; it goes by a name that says what it is.
  std::string stem = devices::UpperCaseFileName(written.substr(0, written.size() - 4));
  for (char& c : stem) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!kept) c = '_';
  }
  return (stem.empty() ? "APPLY" : stem) + ".APP";
}

}  // namespace kelvor::send
