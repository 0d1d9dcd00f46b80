#pragma once

#include <string>
#include <string_view>
#include <vector>

// The profile files are UTF-8 text, as editors write them today; the program's texts are
// code page 437. These turn the one into the other, refusing what the screens cannot show.
namespace kelvor::profile {

// A line of a profile file, for messages: the file as the user named it, the line from 1.
struct SourceLine {
  std::string_view file;
  int number = 0;
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a file, without their line ends (LF or CR LF) and without a leading byte
// order mark. A last line without a line end counts; nothing after a final line end does.
std::vector<std::string_view> SplitLines(std::string_view text);

// Text with the blanks and tabs at both ends taken off.
std::string_view TrimBlanks(std::string_view text);

// A profile value as code page 437. Throws ProfileError at `where`, naming the value as
// `what`, for text that is not UTF-8, a character the code page lacks, and a control
// character, including those that code page 437 has glyphs for but the screen would take
// as controls (a note symbol is a carriage return there).
std::string ToProgramText(std::string_view utf8_text, const SourceLine& where,
                          std::string_view what);

}  // namespace kelvor::profile
