#pragma once

#include <string>
#include <string_view>

namespace kelvor::console {

// The program's error codes: the number is what the error reports show. A value outside the
// named ones is a number without a text of its own ("Unprintable error"); from 256 on it is
// never handled, only reported.
enum class ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kNoResume = 19,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The first number that no error handler is given.
inline constexpr int kFirstUnhandledErrorNumber = 256;

constexpr int ErrorNumber(ErrorCode code) {
  return static_cast<int>(code);
}

// The text of an error, "Unprintable error" for a number without one.
std::string ErrorText(ErrorCode code);

// An error as it was raised, with its cause in words as the device that raised it could say
// ("no print server answers at /run/cups/cups.sock"); empty where it could not.
struct RaisedError {
  ErrorCode code;
  std::string cause;

  bool operator==(const RaisedError&) const = default;
};

// The line the program writes to the standard error for the error that ended it, once the
// terminal is back: "PROGRAM: error 68: CAUSE", the error's text where no cause is known;
// control bytes shown as '?'. With its line end.
std::string ErrorLine(std::string_view program, const RaisedError& error);

}  // namespace kelvor::console
