#pragma once

#include <string>

#include "console/error_code.h"

namespace kelvor::devices {

// Which step of a channel's life a system call failed in.
enum class FileStep {
  kOpen,   // looking at the name and creating the new file
  kWrite,  // writing, syncing, closing and putting the file in place under its name
};

// The error for an errno value that a file channel's system call failed with.
[[nodiscard]] console::ErrorCode FileError(int error_code, FileStep step);

// A step of a file channel that failed: its error, and why in words (the system's words for
// the errno, "No space left on device", or the channel's own).
struct FileFailure {
  console::ErrorCode code;
  std::string cause;
};

// The failure of a system call that failed with error_code: its error and strerror's text.
[[nodiscard]] FileFailure FailedCall(int error_code, FileStep step);

// The name belongs to something other than a regular file (a directory, a FIFO, a link),
// which is not ours to replace.
[[nodiscard]] FileFailure NotARegularFile();

}  // namespace kelvor::devices
