#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the encoding of the terminal, of the profile files and of the source's literals: one
// strict codec for all of them. Well-formed means as Unicode defines it: the shortest form, no
// surrogates, nothing above U+10FFFF.
namespace kelvor::screen::utf8 {

enum class Result : unsigned char {
  kCharacter,   // a well-formed character
  kInvalid,     // bytes that start no character, or a character cut off by a wrong byte
  kIncomplete,  // the bytes so far start a character, and the rest is still to come
};

struct Decoded {
  Result result = Result::kInvalid;
  char32_t code_point = 0;  // for kCharacter
  // kCharacter: the character's bytes. kInvalid: the bytes that began a character before the
  // wrong one, at least 1 (each such run counts once, as Unicode recommends). kIncomplete:
  // all the bytes given.
  std::size_t length = 0;
};

// The character at the front of `bytes`, which is not empty.
Decoded DecodeOne(std::string_view bytes);

// Appends the encoding of a code point.
void Append(std::string& out, char32_t code_point);

}  // namespace kelvor::screen::utf8
