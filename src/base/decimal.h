#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace kelvor::base {

// The ASCII digits at the start of text (none: empty).
constexpr std::string_view LeadingDigits(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  return text.substr(0, digits);
}

// The value of a decimal number written as ASCII digits alone (no sign, blank or base
// prefix), when it fits T; nothing for anything else.
template <std::integral T>
std::optional<T> ParseDecimal(std::string_view digits) {
  if (digits.empty() || LeadingDigits(digits).size() != digits.size()) return std::nullopt;
  T value{};
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace kelvor::base
