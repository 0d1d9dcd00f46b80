#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvor::profile {

// A network profile that cannot be built into the program. The message names the file and
// the line, as compilers do ("network.conf:3: ..."), so an editor can jump to it.
class ProfileError : public std::runtime_error {
 public:
  // Line 0: about the file (or folder) as a whole.
  ProfileError(std::string_view file, int line, std::string_view reason);

  // "network.conf:3" (or the file alone), and what is wrong there.
  const std::string& location() const { return location_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string location_;
  std::string reason_;
};

}  // namespace kelvor::profile
