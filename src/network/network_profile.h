#pragma once

#include <vector>

#include "network/echo_list.h"
#include "network/network_settings.h"

namespace kelvor::network {

// Everything that makes the program one network's: its wording and its echo list.
struct NetworkProfile {
  NetworkSettings settings;
  std::vector<network::EchoListEntry> echo_list = network::ExampleEchoList();

  bool operator==(const NetworkProfile&) const = default;
};

// The profile this program was built with: defined by the source generated from the
// profile folder the build names (see src/profile/compiler).
const NetworkProfile& BuiltInProfile();

}  // namespace kelvor::network
