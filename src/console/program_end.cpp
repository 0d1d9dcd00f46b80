#include "console/program_end.h"

namespace kelvor::console {

std::string FatalReportLine(ErrorCode code) {
  return "\r\n" + ErrorText(code) + " in line 0 of module " + kModuleName + " at address " +
         kFatalCodeLocation + "\r\n";
}

}  // namespace kelvor::console
