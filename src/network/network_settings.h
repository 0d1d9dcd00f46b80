#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvor::network {

// The network-specific values. The program's own texts carry them as bracketed tokens; a
// value not supplied is output as the token itself. All texts are code page 437.
struct NetworkSettings {
  std::optional<std::string> network_name;      // <YOURNET>
  std::optional<std::string> echo_coordinator;  // <Echo Coord.>
  std::optional<std::string> coordinator_bbs;   // <Your NEC's BBS>, <NECs BBS>
  std::optional<std::string>
      coordinator_node;  // <NECs Node Number>, <NEC Nodenumber>, <NECs Nodenumber>
  std::optional<std::string> coordinator_phone;   // <NECs BBS Phone Number>
  std::string credit_author = "The KELVOR Team";  // the credit line's author
  // The profile's own version ("2026-12-01"), which the package's version carries, so that a
  // rebuilt echo list upgrades the installed one.
  std::optional<std::string> version = std::nullopt;
  // Who answers for the package: "Name <address>".
  std::optional<std::string> maintainer = std::nullopt;
  // Where the coordinator's node answers binkp (host or host:port); none when the network
  // takes applications by other means.
  std::optional<std::string> coordinator_binkp = std::nullopt;
  // The address applicants send their application from (zone:net/node[.point]).
  std::optional<std::string> applicant_address = std::nullopt;

  // The text with every token replaced by its value, where one is supplied.
  std::string Expand(std::string_view text) const;

  bool operator==(const NetworkSettings&) const = default;
};

}  // namespace kelvor::network
