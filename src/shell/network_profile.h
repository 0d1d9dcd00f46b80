#pragma once

#include <vector>

#include "echolist/echo_list.h"
#include "shell/network_settings.h"

namespace kelvor::shell {

// Everything that makes the program one network's: its wording and its echo list.
struct NetworkProfile {
  NetworkSettings settings;
  std::vector<echolist::EchoListEntry> echo_list = echolist::ExampleEchoList();

  bool operator==(const NetworkProfile&) const = default;
};

// The profile this program was built with: defined by the source generated from the
// profile folder the build names (see tools/profile_compiler).
const NetworkProfile& BuiltInProfile();

}  // namespace kelvor::shell
