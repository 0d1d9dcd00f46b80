#include "base/ascii.h"

#include <algorithm>

namespace kelvor::base {

std::string AsciiUpper(std::string_view text) {
  std::string folded(text);
  std::ranges::transform(folded, folded.begin(), [](char c) { return AsciiUpper(c); });
  return folded;
}

std::string AsciiLower(std::string_view text) {
  std::string folded(text);
  std::ranges::transform(folded, folded.begin(), [](char c) { return AsciiLower(c); });
  return folded;
}

}  // namespace kelvor::base
