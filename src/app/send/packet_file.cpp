#include "app/send/packet_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/unique_fd.h"
#include "devices/new_file.h"

namespace kelvor::send {
namespace {

using base::UniqueFd;
using devices::NewFile;

PacketFileFailure Refused(std::string_view why) {
  return {.refused = true, .reason = std::string(why)};
}

PacketFileFailure CannotWrite(int error) {
  return {
      .refused = false,
      .reason = error != 0 ? std::strerror(error) : "something other than a file took its name"};
}

// The directory part ("." for a bare name) and the name in it.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Without read permission on the directory the file can still be made there; O_PATH then.
UniqueFd OpenDirectory(const std::string& directory) {
  UniqueFd opened(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid() && errno == EACCES) {
    opened = UniqueFd(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return opened;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

std::optional<PacketFileFailure> WritePacketFile(const std::string& path, const std::string& bytes,
                                                 const FileIdentity& input) {
  const auto [directory_path, name] = Split(path);
  if (name.empty() || name == "." || name == "..") {
    return Refused("names a directory, not a file");
  }
  const UniqueFd directory = OpenDirectory(directory_path);
  if (!directory.valid()) return CannotWrite(errno);
  // lstat, never open: a pipe under the name must not block us, a link is not followed.
  struct stat status {};
  if (::fstatat(directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (status.st_dev == input.device && status.st_ino == input.inode) {
      return Refused("is the application file being sent: name another file");
    }
    if (!S_ISREG(status.st_mode)) {
      return Refused(
          "is not a regular file: only a file is replaced, never a directory, a "
          "device, a pipe or a link");
    }
    if (::faccessat(directory.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
      return CannotWrite(errno);
    }
  } else if (errno != ENOENT) {
    return CannotWrite(errno);
  }
  NewFile file;
  if (file.Create(directory.get(), name, devices::NewFiles::kUnnamedWhereAllowed)) {
    return CannotWrite(file.system_error());
  }
  if (!WriteAll(file.fd(), bytes)) return CannotWrite(errno);
  if (file.PutInPlace()) return CannotWrite(file.system_error());
  return std::nullopt;
}

}  // namespace kelvor::send
