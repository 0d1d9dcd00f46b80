#include "devices/file_errors.h"

#include <cerrno>
#include <cstring>

namespace kelvor::devices {
namespace {

using enum console::ErrorCode;

struct Mapping {
  int error_code;
  console::ErrorCode on_open;
  console::ErrorCode on_write;
};

// The one table from errno to error. A write fault stays a device I/O error and never
// becomes a device fault or out of paper: those two make the handler ask about the printer.
constexpr Mapping kMappings[] = {
    // The current directory has been removed: its path is gone.
    {ENOENT, kPathNotFound, kDeviceIoError},
    {ENOTDIR, kPathNotFound, kDeviceIoError},
    // On writing: the rename refused (a sticky directory, an immutable file).
    {EACCES, kPathFileAccessError, kPathFileAccessError},
    {EPERM, kPathFileAccessError, kPathFileAccessError},
    // A read-only file system is the write-protected disk.
    {EROFS, kPermissionDenied, kPermissionDenied},
    {EMFILE, kTooManyFiles, kDeviceIoError},
    {ENFILE, kTooManyFiles, kDeviceIoError},
    // On opening: no free directory entry or inode for the new file.
    {ENOSPC, kTooManyFiles, kDiskFull},
    // An exhausted quota is a disk that is full for this user.
    {EDQUOT, kTooManyFiles, kDiskFull},
    // The file size limit: the file does not fit.
    {EFBIG, kTooManyFiles, kDiskFull},
    {ENAMETOOLONG, kBadFileName, kDeviceIoError},
    // Something that is not a file took the name before the rename.
    {EISDIR, kPathFileAccessError, kPathFileAccessError},
    {EIO, kTooManyFiles, kDeviceIoError},
};

constexpr Mapping kOtherwise = {0, kTooManyFiles, kDeviceIoError};

}  // namespace

console::ErrorCode FileError(int error_code, FileStep step) {
  Mapping found = kOtherwise;
  for (const Mapping& mapping : kMappings) {
    if (mapping.error_code == error_code) found = mapping;
  }
  return step == FileStep::kOpen ? found.on_open : found.on_write;
}

FileFailure FailedCall(int error_code, FileStep step) {
  return {.code = FileError(error_code, step), .cause = std::strerror(error_code)};
}

FileFailure NotARegularFile() {
  return {.code = console::ErrorCode::kPathFileAccessError,
          .cause = "the name is taken by something that is not a regular file"};
}

}  // namespace kelvor::devices
