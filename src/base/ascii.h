#pragma once

#include <string>
#include <string_view>

namespace kelvor::base {

// Case folding of the ASCII letters alone, whatever the locale: bytes above 0x7F (code page
// 437 or UTF-8) stay as they are.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace kelvor::base
