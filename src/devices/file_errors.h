#pragma once

#include "console/error_code.h"

namespace kelvor::devices {

// Which step of a channel's life a system call failed in.
enum class FileStep {
  kOpen,   // looking at the name and creating the new file
  kWrite,  // writing, syncing, closing and putting the file in place under its name
};

// The error for an errno value that a file channel's system call failed with.
[[nodiscard]] console::ErrorCode FileError(int error_code, FileStep step);

}  // namespace kelvor::devices
