#include "shell/network_profile.h"

namespace kelvor::shell {

const NetworkProfile& BuiltInProfile() {
  static const NetworkProfile profile;
  return profile;
}

}  // namespace kelvor::shell
