#pragma once

#include <vector>

#include "echolist/echo_list.h"
#include "shell/network_settings.h"

namespace kelvor::shell {

// Everything that makes the program one network's: its wording and its echo list.
struct NetworkProfile {
  NetworkSettings settings;
  std::vector<echolist::EchoListEntry> echo_list = echolist::ExampleEchoList();
};

// The profile this program was built with.
const NetworkProfile& BuiltInProfile();

}  // namespace kelvor::shell
