#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor::ftn {

// A node's (or a point's) address in 4D form: zone:net/node, with .point for a point.
// Every part is a 16-bit number in the packet formats; a zone is never 0.
struct FtnAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;

  auto operator<=>(const FtnAddress&) const = default;
};

inline constexpr int kMostAddressPart = 32767;

// "zone:net/node" or "zone:net/node.point" (a point of 0 is the node itself). Anything else
// (a domain, blanks, signs, a part out of range) is no address.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);

// The 4D form; ".point" only for a point.
std::string FormatFtnAddress(const FtnAddress& address);
// The node's own address, zone:net/node, as INTL names it.
std::string FormatNodeAddress(const FtnAddress& address);

}  // namespace kelvor::ftn
