#pragma once

#include <chrono>

#include "app/online/application_log.h"
#include "app/online/intake_files.h"

namespace kelvor::online {

// The default idle limit of an online session.
inline constexpr std::chrono::minutes kDefaultIdleLimit{15};

// What makes a run an online session: where the applications go, where they are logged, and
// how long a caller may type nothing before the session ends.
struct OnlineSession {
  IntakeFiles& files;
  ApplicationLog& log;
  std::chrono::milliseconds idle_limit = kDefaultIdleLimit;
};

}  // namespace kelvor::online
