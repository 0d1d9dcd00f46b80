#pragma once

#include <optional>
#include <string>
#include <string_view>

// Code page 437: the program's own character set. Texts inside the program are strings of
// code page 437 bytes; these convert at the edges (source literals, the terminal, files).
namespace kelvor::screen::cp437 {

// The Unicode code point shown for a code page 437 byte; control bytes have their PC glyphs
// (1 is a smiling face, 13 a note), byte 0 shows as a blank.
char32_t ToUnicode(unsigned char byte);

// The code page 437 byte for a code point, if the code page holds it.
std::optional<unsigned char> FromUnicode(char32_t code_point);

// Appends the UTF-8 encoding of a code point (utf8::Append).
void AppendUtf8(std::string& out, char32_t code_point);

// A code page 437 text as UTF-8.
std::string ToUtf8(std::string_view text);

// A code page 437 text as UTF-8 for a device that reads plain text, such as a printer: as
// ToUtf8, except that the control bytes 0 to 31 stay the controls they are there (CR, LF,
// form feed, tab, Esc) instead of becoming their glyphs.
std::string ToUtf8Text(std::string_view text);

// A UTF-8 text (a source literal) as code page 437; a character the code page lacks, and each
// byte that starts no well-formed character, becomes '?'.
std::string FromUtf8(std::string_view text);

// Text from a source that does not say its character set (a BBS's drop file, a caller's
// typing through a BBS): each well-formed UTF-8 character as its code page 437 byte ('?'
// where the code page lacks it), every other byte as the code page 437 byte it is.
std::string FromUtf8OrCp437(std::string_view text);

}  // namespace kelvor::screen::cp437
