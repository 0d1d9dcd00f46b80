#include "network/sending_checks.h"

#include "ftn/binkp_endpoint.h"
#include "ftn/ftn_address.h"

namespace kelvor::network {

std::optional<std::string> CheckFtnAddressValue(std::string_view value) {
  if (ftn::ParseFtnAddress(value)) return std::nullopt;
  return "'" + std::string(value) +
         "' is no address of the form zone:net/node or zone:net/node.point (numbers up to " +
         std::to_string(ftn::kMostAddressPart) + ", a zone from 1)";
}

std::optional<std::string> CheckBinkpHostValue(std::string_view value) {
  if (ftn::ParseBinkpEndpoint(value)) return std::nullopt;
  return "'" + std::string(value) +
         "' is no host of the form host or host:port (a host name, an IPv4 address or an "
         "[IPv6] address; a port from 1 to 65535)";
}

}  // namespace kelvor::network
