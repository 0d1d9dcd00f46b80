#pragma once

#include <chrono>
#include <string>

#include "console/console.h"

namespace kelvor::online {

// A length of time as the notice says it: whole minutes ("60 minutes", "1 minute"), else
// seconds, rounded ("72 seconds").
std::string TimeLimitText(std::chrono::milliseconds limit);

// The end of a session that has lasted its time limit, however busy its caller: a notice on
// a cleared screen that says the limit, then the session ends (status 0) with it left
// standing.
[[noreturn]] void EndTimedOutSession(console::Console& console, std::chrono::milliseconds limit);

}  // namespace kelvor::online
