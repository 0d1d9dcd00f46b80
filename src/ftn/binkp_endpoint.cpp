#include "ftn/binkp_endpoint.h"

#include <algorithm>

#include "base/decimal.h"

namespace kelvor::ftn {
namespace {

bool IsHostNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

bool IsIpv6Character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

std::optional<int> ParsePort(std::string_view text) {
  if (text.size() > 5) return std::nullopt;
  const auto port = base::ParseDecimal<int>(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<BinkpEndpoint> ParseBinkpEndpoint(std::string_view text) {
  BinkpEndpoint endpoint{.host = "", .port = kBinkpPort};
  std::string_view host;
  std::string_view rest;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    rest = text.substr(close + 1);
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsIpv6Character) ||
        host.find(':') == std::string_view::npos) {
      return std::nullopt;
    }
  } else {
    const std::size_t colon = text.find(':');
    host = text.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    if (host.empty() || host.size() > 253 ||
        !std::all_of(host.begin(), host.end(), IsHostNameCharacter) || host.starts_with('-') ||
        host.starts_with('.')) {
      return std::nullopt;
    }
  }
  if (!rest.empty()) {
    if (rest.front() != ':') return std::nullopt;
    const auto port = ParsePort(rest.substr(1));
    if (!port) return std::nullopt;
    endpoint.port = *port;
  }
  endpoint.host = std::string(host);
  return endpoint;
}

std::string FormatBinkpEndpoint(const BinkpEndpoint& endpoint) {
  const bool ipv6 = endpoint.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

}  // namespace kelvor::ftn
