#pragma once

#include "console/console.h"

namespace kelvor::online {

// The end of a session whose caller typed nothing for the idle limit: a notice on a cleared
// screen, then the session ends (status 0) with it left standing.
[[noreturn]] void EndIdleSession(console::Console& console);

}  // namespace kelvor::online
