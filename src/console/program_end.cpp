#include "console/program_end.h"

#include <array>
#include <utility>

namespace kelvor::console {

std::string ErrorText(int number) {
  static constexpr std::array<std::pair<int, const char*>, 22> kTexts = {{
      {5, "Illegal function call"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {19, "No RESUME"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  }};
  for (const auto& [n, text] : kTexts) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

std::string FatalReportLine(int number) {
  return "\r\n" + ErrorText(number) + " in line 0 of module " + kModuleName + " at address " +
         kFatalCodeLocation + "\r\n";
}

}  // namespace kelvor::console
