#pragma once

#include <string>

#include "console/error_code.h"

namespace kelvor::console {

// Thrown to end the program; main catches it, so the terminal is restored and the
// channels closed in one place on every way out.
struct ProgramEnd {
  int status = 0;
};

// Exit statuses besides 0 (a normal end).
inline constexpr int kExitFailure = 1;       // an error report, a fatal report, end of input
inline constexpr int kExitSignalBase = 128;  // plus the signal's number (hangup, terminate)

inline constexpr const char* kModuleName = "KELVOR12";
// The code location in the fatal report: fixed, in the segment:offset form.
inline constexpr const char* kFatalCodeLocation = "0F3A:01C4";

// The fatal report's first line, carriage return and line feed before and after.
std::string FatalReportLine(ErrorCode code);

}  // namespace kelvor::console
