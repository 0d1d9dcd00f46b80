#pragma once

#include <string>
#include <string_view>
#include <variant>

// The file a BBS hands a door program: who the caller is and what their session may do.
namespace kelvor::door {

// What the door takes from the drop file.
struct DropFile {
  std::string real_name;  // code page 437
  int minutes_left = 0;   // of the caller's time on the BBS
  bool ansi = true;       // the caller's terminal reads ANSI (an emulation other than 0)
  int node = 0;           // the BBS's node the caller is on
};

// The largest drop file read: a DOOR.SYS of 52 lines is about 1 KiB.
inline constexpr std::size_t kLargestDropFile = std::size_t{64} * 1024;

// A drop file's text, read as DOOR32.SYS (11 lines: comm type, handle, baud, BBS name, user
// record, real name, alias, security level, minutes left, emulation, node) or, when its first
// line names a COM port ("COM1:"), as DOOR.SYS (its lines 4 node, 10 real name, 19 minutes
// left and 20 graphics mode; the lines after 20 are passed over). Lines end in CR LF or LF;
// lines after the ones the format has are passed over, and so are the values the door does
// not use. The name is code page 437, or UTF-8 where it is well-formed UTF-8. Or what is wrong
// with the text, said so that it follows the file's name ("line 9, the minutes left, ...").
std::variant<DropFile, std::string> ParseDropFile(std::string_view text);

// The drop file at path, or one line that says why it cannot be taken: the path and the
// system's words, or what is wrong with its text.
std::variant<DropFile, std::string> ReadDropFile(const std::string& path);

}  // namespace kelvor::door
