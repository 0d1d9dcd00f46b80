#pragma once

#include <optional>
#include <string>

#include "console/console.h"

namespace kelvor::online {

// The end of a session whose application the intake folder cannot take (it cannot be written,
// or it is at its bounds): a plain notice on a cleared screen that the coordinator cannot take
// applications now, with no error number and no path (those are the coordinator's, in the
// log); the receipt of an application the session stored before, which stays. With
// wait_for_key (a BBS's door, whose screen the BBS clears once it ends), a prompt below and a
// key waited for. Then the session ends (status 1) with the notice left standing.
[[noreturn]] void EndIntakeClosed(console::Console& console,
                                  const std::optional<std::string>& kept_receipt,
                                  bool wait_for_key = false);

}  // namespace kelvor::online
