#pragma once

#include <string>

#include "shell/network_profile.h"

namespace kelvor::profile {

// C++ source that defines shell::BuiltInProfile() as this profile: how a network's data
// becomes part of the program.
std::string ProfileSource(const shell::NetworkProfile& profile);

}  // namespace kelvor::profile
