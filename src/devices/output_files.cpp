#include "devices/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "devices/file_errors.h"
#include "devices/file_name.h"
#include "devices/new_file.h"
#include "devices/unique_fd.h"

namespace kelvor::devices {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr std::size_t kBufferSize = 512;

bool ValidChannel(int channel) {
  return channel >= kFirstChannel && channel <= kLastChannel;
}

}  // namespace

struct OutputFiles::Channel {
  UniqueFd directory;
  dev_t directory_device = 0;
  ino_t directory_inode = 0;
  std::string host_name;
  NewFile file;
  std::array<char, kBufferSize> buffer{};
  std::size_t buffered = 0;

  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  bool SameFile(const Channel& other) const {
    return host_name == other.host_name && directory_device == other.directory_device &&
           directory_inode == other.directory_inode;
  }

  // Each of these returns nothing, or the error of what failed.
  [[nodiscard]] std::optional<console::ErrorCode> Append(std::string_view bytes);
  [[nodiscard]] std::optional<console::ErrorCode> WriteOut();
  [[nodiscard]] std::optional<console::ErrorCode> Commit();
};

namespace {

// Opens the current directory, which the channel keeps: every later step is relative to it.
// Without read permission on it the file can still be made, but the directory cannot be
// synced; O_PATH serves then.
std::optional<console::ErrorCode> OpenDirectory(UniqueFd& directory, dev_t& device, ino_t& inode) {
  directory = UniqueFd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid() && errno == EACCES) {
    directory = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  struct stat status {};
  if (!directory.valid() || ::fstat(directory.get(), &status) != 0) {
    return FileError(errno, FileStep::kOpen);
  }
  device = status.st_dev;
  inode = status.st_ino;
  return std::nullopt;
}

// Only a regular file that we may write is replaced. lstat, never open: a FIFO under the
// name must not block us, a symbolic link is not followed.
std::optional<console::ErrorCode> CheckWhatHasTheName(int directory, const std::string& host_name) {
  struct stat status {};
  if (::fstatat(directory, host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FileError(errno, FileStep::kOpen);
  }
  if (!S_ISREG(status.st_mode)) return console::ErrorCode::kPathFileAccessError;
  if (::faccessat(directory, host_name.c_str(), W_OK, AT_EACCESS) != 0) {
    return FileError(errno, FileStep::kOpen);
  }
  return std::nullopt;
}

}  // namespace

OutputFiles::OutputFiles(NewFiles new_files) : new_files_(new_files) {}

OutputFiles::~OutputFiles() {
  DiscardAll();
}

std::optional<console::ErrorCode> OutputFiles::Open(int channel, std::string_view name) {
  if (!ValidChannel(channel)) return console::ErrorCode::kBadFileNameOrNumber;
  if (channels_.contains(channel)) return console::ErrorCode::kFileAlreadyOpen;
  CheckedFileName checked = CheckFileName(name);
  if (checked.error) return checked.error;

  auto opening = std::make_unique<Channel>();
  opening->host_name = std::move(checked.host_name);
  std::optional<console::ErrorCode> error =
      OpenDirectory(opening->directory, opening->directory_device, opening->directory_inode);
  if (!error) {
    for (const auto& [other_number, other] : channels_) {
      if (other->SameFile(*opening)) error = console::ErrorCode::kFileAlreadyOpen;
    }
  }
  if (!error) error = CheckWhatHasTheName(opening->directory.get(), opening->host_name);
  if (!error) {
    error = opening->file.Create(opening->directory.get(), opening->host_name, new_files_);
  }
  if (error) {
    opening.reset();
    return error;
  }
  channels_.emplace(channel, std::move(opening));
  return std::nullopt;
}

std::optional<console::ErrorCode> OutputFiles::Write(int channel, std::string_view text,
                                                     bool line_end) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return console::ErrorCode::kBadFileNameOrNumber;
  std::optional<console::ErrorCode> error = found->second->Append(text);
  if (!error && line_end) error = found->second->Append("\r\n");
  if (error) {
    // The buffer that failed is lost: the file cannot be finished, so it goes now.
    channels_.erase(found);
    return error;
  }
  return std::nullopt;
}

std::optional<console::ErrorCode> OutputFiles::Close(int channel) {
  if (!ValidChannel(channel)) return console::ErrorCode::kBadFileNameOrNumber;
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return std::nullopt;
  std::unique_ptr<Channel> closing = std::move(found->second);
  channels_.erase(found);
  return closing->Commit();
}

void OutputFiles::DiscardAll() {
  channels_.clear();
}

std::vector<int> OutputFiles::OpenChannels() const {
  std::vector<int> open;
  for (const auto& [channel, file] : channels_) open.push_back(channel);
  return open;
}

std::optional<console::ErrorCode> OutputFiles::Channel::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kBufferSize - buffered);
    std::memcpy(buffer.data() + buffered, bytes.data(), taken);
    buffered += taken;
    bytes.remove_prefix(taken);
    if (buffered == kBufferSize) {
      if (const auto error = WriteOut()) return error;
    }
  }
  return std::nullopt;
}

std::optional<console::ErrorCode> OutputFiles::Channel::WriteOut() {
  std::size_t done = 0;
  while (done < buffered) {
    const ssize_t written = ::write(file.fd(), buffer.data() + done, buffered - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return FileError(errno, FileStep::kWrite);
    // A regular file that takes nothing has no room left.
    if (written == 0) return FileError(ENOSPC, FileStep::kWrite);
    done += static_cast<std::size_t>(written);
  }
  buffered = 0;
  return std::nullopt;
}

std::optional<console::ErrorCode> OutputFiles::Channel::Commit() {
  if (const auto error = WriteOut()) return error;
  return file.PutInPlace();
}

}  // namespace kelvor::devices
