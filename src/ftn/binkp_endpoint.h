#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvor::ftn {

// Where a binkp node answers: a host name or address and a TCP port.
struct BinkpEndpoint {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  int port = 0;

  bool operator==(const BinkpEndpoint&) const = default;
};

// binkp's own port, for an endpoint that names none.
inline constexpr int kBinkpPort = 24554;

// "host", "host:port", "[ipv6]" or "[ipv6]:port". A host name has letters, digits, dots and
// hyphens only; a port is 1 to 65535. Anything else is no endpoint.
std::optional<BinkpEndpoint> ParseBinkpEndpoint(std::string_view text);

// "host:port", with brackets around an IPv6 address.
std::string FormatBinkpEndpoint(const BinkpEndpoint& endpoint);

}  // namespace kelvor::ftn
