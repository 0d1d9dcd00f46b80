#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/online/application_log.h"
#include "app/online/intake_files.h"

namespace kelvor::online {

// The default idle limit of an online session.
inline constexpr std::chrono::minutes kDefaultIdleLimit{15};
// The default time limit of an online session: however busy its caller, it ends then.
inline constexpr std::chrono::minutes kDefaultTimeLimit{60};

// The caller a BBS hands the program to when it runs as the BBS's door.
struct DoorCaller {
  // The caller's real name as the BBS knows it, for the form's first two fields to start
  // with (code page 437).
  std::string first_name;
  std::string last_name;
  int node = 0;  // the BBS's node the caller is on, for the log
};

// What makes a run an online session: where the applications go, where they are logged, how
// long a caller may type nothing before the session ends, and how long it may last in all.
struct OnlineSession {
  IntakeFiles& files;
  ApplicationLog& log;
  std::chrono::milliseconds idle_limit = kDefaultIdleLimit;
  std::chrono::milliseconds time_limit = kDefaultTimeLimit;  // from started
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  std::chrono::steady_clock::time_point End() const { return started + time_limit; }
  // Run as a BBS's door: the form starts with the caller's name, the log names the node, and
  // the closing screen waits for a key, as the BBS clears the screen once the door has ended.
  std::optional<DoorCaller> door;
};

}  // namespace kelvor::online
