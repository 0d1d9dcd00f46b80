#include "devices/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/unique_fd.h"
#include "devices/file_errors.h"
#include "devices/file_name.h"
#include "devices/new_file.h"
#include "screen/cp437.h"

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
  base::UniqueFd directory;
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

  // Each of these returns nothing, or what failed.
  [[nodiscard]] std::optional<FileFailure> Append(std::string_view bytes);
  [[nodiscard]] std::optional<FileFailure> WriteOut();
};

namespace {

// Opens the current directory, which the channel keeps: every later step is relative to it.
// Without read permission on it the file can still be made, but the directory cannot be
// synced; O_PATH serves then.
std::optional<FileFailure> OpenDirectory(base::UniqueFd& directory, dev_t& device, ino_t& inode) {
  directory = base::UniqueFd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid() && errno == EACCES) {
    directory = base::UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  struct stat status {};
  if (!directory.valid() || ::fstat(directory.get(), &status) != 0) {
    FileFailure failure = FailedCall(errno, FileStep::kOpen);
    failure.cause = "the current directory cannot be opened: " + failure.cause;
    return failure;
  }
  device = status.st_dev;
  inode = status.st_ino;
  return std::nullopt;
}

// Only a regular file that we may write is replaced. lstat, never open: a FIFO under the
// name must not block us, a symbolic link is not followed.
std::optional<FileFailure> CheckWhatHasTheName(int directory, const std::string& host_name) {
  struct stat status {};
  if (::fstatat(directory, host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FailedCall(errno, FileStep::kOpen);
  }
  if (!S_ISREG(status.st_mode)) return NotARegularFile();
  if (::faccessat(directory, host_name.c_str(), W_OK, AT_EACCESS) != 0) {
    return FailedCall(errno, FileStep::kOpen);
  }
  return std::nullopt;
}

// The file as a message names it: its path from the current directory's, where that can
// be had (a removed directory has none).
std::string Where(const std::string& host_name) {
  std::array<char, 4096> directory{};
  if (::getcwd(directory.data(), directory.size()) == nullptr) return host_name;
  const std::string path = directory.data();
  return path + (path.ends_with('/') ? "" : "/") + host_name;
}

// Why the name checks refused a name (in code page 437), told with the name.
std::string NameRefusal(console::ErrorCode code, std::string_view name) {
  const std::string shown = "'" + screen::cp437::ToUtf8(name) + "'";
  switch (code) {
    case console::ErrorCode::kBadFileNameOrNumber:
      return "no file name was given";
    case console::ErrorCode::kDeviceUnavailable:
      return shown + " names a drive, and there are no drives here";
    default:
      return shown +
             " is no file name the program may write (a character or dot it may not "
             "have, or too long)";
  }
}

console::RaisedError Failed(console::ErrorCode code, std::string cause) {
  return {.code = code, .cause = std::move(cause)};
}

}  // namespace

OutputFiles::OutputFiles(NewFiles new_files) : new_files_(new_files) {}

OutputFiles::~OutputFiles() {
  DiscardAll();
}

std::optional<console::RaisedError> OutputFiles::Open(int channel, std::string_view name) {
  if (!ValidChannel(channel)) {
    return Failed(console::ErrorCode::kBadFileNameOrNumber,
                  "there is no channel " + std::to_string(channel));
  }
  if (channels_.contains(channel)) {
    return Failed(console::ErrorCode::kFileAlreadyOpen,
                  "channel " + std::to_string(channel) + " is already open");
  }
  CheckedFileName checked = CheckFileName(name);
  if (checked.error) return Failed(*checked.error, NameRefusal(*checked.error, name));

  auto opening = std::make_unique<Channel>();
  opening->host_name = std::move(checked.host_name);
  std::optional<FileFailure> failure =
      OpenDirectory(opening->directory, opening->directory_device, opening->directory_inode);
  if (!failure) {
    for (const auto& [other_number, other] : channels_) {
      if (other->SameFile(*opening)) {
        failure = FileFailure{.code = console::ErrorCode::kFileAlreadyOpen,
                              .cause = "it is open on channel " + std::to_string(other_number)};
      }
    }
  }
  if (!failure) failure = CheckWhatHasTheName(opening->directory.get(), opening->host_name);
  if (!failure) {
    failure = opening->file.Create(opening->directory.get(), opening->host_name, new_files_);
  }
  if (failure) {
    const std::string where = Where(opening->host_name);
    opening.reset();
    return Failed(failure->code, "cannot create " + where + ": " + failure->cause);
  }
  channels_.emplace(channel, std::move(opening));
  return std::nullopt;
}

std::optional<console::RaisedError> OutputFiles::Write(int channel, std::string_view text,
                                                       bool line_end) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) {
    return Failed(console::ErrorCode::kBadFileNameOrNumber,
                  "channel " + std::to_string(channel) + " is not open");
  }
  std::optional<FileFailure> failure = found->second->Append(text);
  if (!failure && line_end) failure = found->second->Append("\r\n");
  if (failure) {
    const std::string where = Where(found->second->host_name);
    // The buffer that failed is lost: the file cannot be finished, so it goes now.
    channels_.erase(found);
    return Failed(failure->code, "cannot write " + where + ": " + failure->cause);
  }
  return std::nullopt;
}

std::optional<console::RaisedError> OutputFiles::Close(int channel) {
  if (!ValidChannel(channel)) {
    return Failed(console::ErrorCode::kBadFileNameOrNumber,
                  "there is no channel " + std::to_string(channel));
  }
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return std::nullopt;
  std::unique_ptr<Channel> closing = std::move(found->second);
  channels_.erase(found);
  if (const auto failure = closing->WriteOut()) {
    return Failed(failure->code,
                  "cannot write " + Where(closing->host_name) + ": " + failure->cause);
  }
  if (const auto failure = closing->file.PutInPlace()) {
    return Failed(failure->code,
                  "cannot save " + Where(closing->host_name) + ": " + failure->cause);
  }
  return std::nullopt;
}

void OutputFiles::DiscardAll() {
  channels_.clear();
}

std::vector<int> OutputFiles::OpenChannels() const {
  std::vector<int> open;
  for (const auto& [channel, file] : channels_) open.push_back(channel);
  return open;
}

std::optional<FileFailure> OutputFiles::Channel::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kBufferSize - buffered);
    std::memcpy(buffer.data() + buffered, bytes.data(), taken);
    buffered += taken;
    bytes.remove_prefix(taken);
    if (buffered == kBufferSize) {
      if (auto error = WriteOut()) return error;
    }
  }
  return std::nullopt;
}

std::optional<FileFailure> OutputFiles::Channel::WriteOut() {
  std::size_t done = 0;
  while (done < buffered) {
    const ssize_t written = ::write(file.fd(), buffer.data() + done, buffered - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return FailedCall(errno, FileStep::kWrite);
    // A regular file that takes nothing has no room left.
    if (written == 0) return FailedCall(ENOSPC, FileStep::kWrite);
    done += static_cast<std::size_t>(written);
  }
  buffered = 0;
  return std::nullopt;
}

}  // namespace kelvor::devices
