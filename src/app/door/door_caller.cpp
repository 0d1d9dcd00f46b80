#include "app/door/door_caller.h"

#include <algorithm>

namespace kelvor::door {

std::chrono::milliseconds SessionTimeLimit(const DropFile& drop_file,
                                           std::chrono::milliseconds online_limit) {
  const std::chrono::milliseconds minutes_left = std::chrono::minutes(drop_file.minutes_left);
  return std::clamp(minutes_left, std::chrono::milliseconds::zero(), online_limit);
}

online::DoorCaller CallerOf(const DropFile& drop_file) {
  online::DoorCaller caller;
  caller.node = drop_file.node;
  const std::string& name = drop_file.real_name;
  const std::size_t last_blank = name.find_last_of(' ');
  if (last_blank == std::string::npos) {
    caller.first_name = name;
    return caller;
  }
  caller.first_name = name.substr(0, name.find_last_not_of(' ', last_blank) + 1);
  caller.last_name = name.substr(last_blank + 1);
  return caller;
}

}  // namespace kelvor::door
