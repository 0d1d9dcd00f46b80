#pragma once

#include "console/console.h"
#include "console/error_code.h"

namespace kelvor::errors {

// Installs the program's one error handler; installing it again has no further effect.
// A printer fault (device fault) or a printer out of paper is prompted for and the program
// goes on with the step after the failing one; every other error is reported by number and
// ends the program with exit status 1.
void InstallErrorHandler(console::Console& console);

// The handler itself, for the console to call.
void HandleError(console::Console& console, console::ErrorCode code);

}  // namespace kelvor::errors
