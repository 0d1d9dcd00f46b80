#pragma once

#include <string>
#include <vector>

namespace kelvor::console {

// The error a CUPS destination's state calls for before a line is printed, or 0 when the
// line may go out. printer_state is the IPP printer-state (3 idle, 4 processing, 5 stopped);
// reasons are its printer-state-reasons keywords, with or without their -error, -warning or
// -report suffix.
//   27 (out of paper): media-empty or media-needed while stopped (any suffix), or as an error
//      (the -error suffix or none) in any state;
//   25 (device fault): stopped for any other reason (paused, disabled), an offline reason
//      (any suffix), or any other -error reason;
//   0: anything else, warnings and reports included.
int ErrorForPrinterState(int printer_state, const std::vector<std::string>& reasons);

}  // namespace kelvor::console
