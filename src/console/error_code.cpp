#include "console/error_code.h"

#include <utility>

#include "base/display_text.h"

namespace kelvor::console {

std::string ErrorText(ErrorCode code) {
  static constexpr std::pair<ErrorCode, const char*> kTexts[] = {
      {ErrorCode::kIllegalFunctionCall, "Illegal function call"},
      {ErrorCode::kOutOfMemory, "Out of memory"},
      {ErrorCode::kOutOfStringSpace, "Out of string space"},
      {ErrorCode::kStringFormulaTooComplex, "String formula too complex"},
      {ErrorCode::kNoResume, "No RESUME"},
      {ErrorCode::kDeviceTimeout, "Device timeout"},
      {ErrorCode::kDeviceFault, "Device fault"},
      {ErrorCode::kOutOfPaper, "Out of paper"},
      {ErrorCode::kBadFileNameOrNumber, "Bad file name or number"},
      {ErrorCode::kFileNotFound, "File not found"},
      {ErrorCode::kBadFileMode, "Bad file mode"},
      {ErrorCode::kFileAlreadyOpen, "File already open"},
      {ErrorCode::kDeviceIoError, "Device I/O error"},
      {ErrorCode::kDiskFull, "Disk full"},
      {ErrorCode::kBadFileName, "Bad file name"},
      {ErrorCode::kTooManyFiles, "Too many files"},
      {ErrorCode::kDeviceUnavailable, "Device unavailable"},
      {ErrorCode::kPermissionDenied, "Permission denied"},
      {ErrorCode::kDiskNotReady, "Disk not ready"},
      {ErrorCode::kDiskMediaError, "Disk-media error"},
      {ErrorCode::kPathFileAccessError, "Path/File access error"},
      {ErrorCode::kPathNotFound, "Path not found"},
  };
  for (const auto& [named, text] : kTexts) {
    if (named == code) return text;
  }
  return "Unprintable error";
}

std::string ErrorLine(std::string_view program, const RaisedError& error) {
  const std::string cause = error.cause.empty() ? ErrorText(error.code) : error.cause;
  // A cause may carry what the user typed (a file name): nothing of it may steer the terminal.
  return std::string(program) + ": error " + std::to_string(ErrorNumber(error.code)) + ": " +
         base::ShownText(cause, '?') + "\n";
}

}  // namespace kelvor::console
