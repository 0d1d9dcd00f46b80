#pragma once

#include "console/console.h"
#include "console/error_code.h"
#include "console/program_end.h"

// A run that meets an error with no handler installed, for the fatal report on a terminal:
// the program itself never gets there, its error handler takes every error first. Shared by
// the probe program and the test that computes what it should show.
namespace kelvor::probes {

inline constexpr console::ErrorCode kUncaughtError = console::ErrorCode::kDeviceFault;

// Draws a little in bright and plain colours, then raises the error; returns the exit status
// as RunProgram does.
inline int RunUntilUncaughtError(console::Console& console) {
  try {
    console.ClearScreen();
    console.SetColour(15, 1);
    console.Locate(3, 10);
    console.Print(" Checking the printer ", false);
    console.SetColour(3, 0);
    console.Locate(5, 10);
    console.Print("\xB0\xB1\xB2\xDB", true);  // shades and a block: glyphs beyond ASCII
    console.RaiseError(kUncaughtError);
    return 0;
  } catch (const console::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace kelvor::probes
