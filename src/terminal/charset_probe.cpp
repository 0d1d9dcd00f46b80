#include "terminal/charset_probe.h"

#include <algorithm>
#include <cstddef>

#include "base/decimal.h"

namespace kelvor::terminal {
namespace {

// "é", U+00E9: two bytes in UTF-8, C3 A9, which code page 437 shows as two glyphs.
constexpr std::string_view kQuestion = "\r\xc3\xa9\x1b[6n";
constexpr std::size_t kLongestNumber = 5;

// Reads a number at position; its end in `end`. nullopt without digits or with too many.
std::optional<int> NumberAt(std::string_view text, std::size_t position, std::size_t& end) {
  const std::string_view digits = base::LeadingDigits(text.substr(std::min(position, text.size())));
  end = position + std::min(digits.size(), kLongestNumber);
  if (digits.size() > kLongestNumber) return std::nullopt;
  return base::ParseDecimal<int>(digits);
}

}  // namespace

std::string_view CharsetQuestion() {
  return kQuestion;
}

std::optional<int> TakeCursorColumnAnswer(std::string& bytes) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string::npos;
       start = bytes.find('\x1b', start + 1)) {
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') continue;
    std::size_t end = 0;
    if (!NumberAt(bytes, start + 2, end) || end >= bytes.size() || bytes[end] != ';') continue;
    const auto column = NumberAt(bytes, end + 1, end);
    if (!column || end >= bytes.size() || bytes[end] != 'R') continue;
    bytes.erase(start, end + 1 - start);
    return column;
  }
  return std::nullopt;
}

std::optional<Charset> CharsetOfColumn(int column) {
  if (column == 2) return Charset::kUtf8;
  if (column == 3) return Charset::kCp437;
  return std::nullopt;
}

}  // namespace kelvor::terminal
