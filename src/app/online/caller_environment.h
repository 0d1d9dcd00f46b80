#pragma once

namespace kelvor::online {

// Drops what a caller's transport may have set to steer the program: TERMINFO and
// TERMINFO_DIRS (terminfo entries of the caller's choosing). The locale is not loaded online
// at all. Call first, before the terminal is set up.
void DistrustCallerEnvironment();

}  // namespace kelvor::online
