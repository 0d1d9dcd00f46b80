#include "profile/profile_error.h"

namespace kelvor::profile {
namespace {

std::string Location(std::string_view file, int line) {
  std::string location(file);
  if (line > 0) location += ":" + std::to_string(line);
  return location;
}

}  // namespace

ProfileError::ProfileError(std::string_view file, int line, std::string_view reason)
    : std::runtime_error(Location(file, line) + ": " + std::string(reason)),
      location_(Location(file, line)),
      reason_(reason) {}

}  // namespace kelvor::profile
