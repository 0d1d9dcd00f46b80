#pragma once

namespace kelvor::console {

// The error numbers that the file channels raise.
namespace file_errors {
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace file_errors

// Which step of a channel's life a system call failed in.
enum class FileStep {
  kOpen,   // looking at the name and creating the new file
  kWrite,  // writing, syncing, closing and putting the file in place under its name
};

// The error number for an errno value that a file channel's system call failed with.
int FileErrorNumber(int error_code, FileStep step);

}  // namespace kelvor::console
