#include "ftn/ftn_address.h"

#include "base/decimal.h"

namespace kelvor::ftn {
namespace {

// A decimal number of 1 to 5 digits at the start of text, up to kMostAddressPart; the
// digits read are taken off text.
std::optional<int> TakeNumber(std::string_view& text) {
  const std::string_view digits = base::LeadingDigits(text);
  if (digits.size() > 5) return std::nullopt;
  const auto value = base::ParseDecimal<int>(digits);
  if (!value || *value > kMostAddressPart) return std::nullopt;
  text.remove_prefix(digits.size());
  return value;
}

bool TakeSeparator(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  FtnAddress address;
  const auto zone = TakeNumber(text);
  if (!zone || *zone == 0 || !TakeSeparator(text, ':')) return std::nullopt;
  const auto net = TakeNumber(text);
  if (!net || !TakeSeparator(text, '/')) return std::nullopt;
  const auto node = TakeNumber(text);
  if (!node) return std::nullopt;
  address.zone = *zone;
  address.net = *net;
  address.node = *node;
  if (TakeSeparator(text, '.')) {
    const auto point = TakeNumber(text);
    if (!point) return std::nullopt;
    address.point = *point;
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string FormatNodeAddress(const FtnAddress& address) {
  return std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
         std::to_string(address.node);
}

std::string FormatFtnAddress(const FtnAddress& address) {
  std::string text = FormatNodeAddress(address);
  if (address.point != 0) text += "." + std::to_string(address.point);
  return text;
}

}  // namespace kelvor::ftn
