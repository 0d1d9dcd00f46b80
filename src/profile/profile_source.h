#pragma once

#include <string>

#include "network/network_profile.h"

namespace kelvor::profile {

// C++ source that defines network::BuiltInProfile() as this profile: how a network's data
// becomes part of the program.
std::string ProfileSource(const network::NetworkProfile& profile);

}  // namespace kelvor::profile
