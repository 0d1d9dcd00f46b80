#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/error_code.h"

namespace kelvor::devices {

// The error a CUPS destination's state calls for before a line is printed, or nothing when
// the line may go out. printer_state is the IPP printer-state (3 idle, 4 processing, 5 stopped);
// reasons are its printer-state-reasons keywords, with or without their -error, -warning or
// -report suffix.
//   out of paper: media-empty or media-needed while stopped (any suffix), or as an error (the
//     -error suffix or none) in any state;
//   device fault: stopped for any other reason (paused, disabled), an offline reason (any
//     suffix), or any other -error reason;
//   nothing: anything else, warnings and reports included.
[[nodiscard]] std::optional<console::ErrorCode> ErrorForPrinterState(
    int printer_state, const std::vector<std::string>& reasons);

}  // namespace kelvor::devices
