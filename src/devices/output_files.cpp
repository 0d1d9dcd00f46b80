#include "devices/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "devices/file_errors.h"
#include "devices/file_name.h"

namespace kelvor::console {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr std::size_t kBufferSize = 512;

bool ValidChannel(int channel) {
  return channel >= kFirstChannel && channel <= kLastChannel;
}

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now and tells whether the close reported a failure (errno then says which).
  bool CloseReportingFailure() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) != 0;
  }

 private:
  int fd_ = -1;
};

// A name for the new file beside host_name. It starts with a dot, which the name checks never
// let through, so it cannot be the name of a file the program writes; O_EXCL keeps it from
// being anyone else's. Too long a name falls back to the short form.
std::string TempName(const std::string& host_name, bool short_form, std::random_device& random) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = short_form ? "." : "." + host_name + ".";
  name += "kelvor-";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace

struct OutputFiles::Channel {
  UniqueFd directory;
  dev_t directory_device = 0;
  ino_t directory_inode = 0;
  std::string host_name;
  UniqueFd file;
  std::string temp_name;  // set once the new file exists
  bool committed = false;
  std::array<char, kBufferSize> buffer{};
  std::size_t buffered = 0;

  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  // A channel that goes away without taking its name leaves nothing behind.
  ~Channel() {
    file.Reset();
    if (!committed && !temp_name.empty()) ::unlinkat(directory.get(), temp_name.c_str(), 0);
  }

  bool SameFile(const Channel& other) const {
    return host_name == other.host_name && directory_device == other.directory_device &&
           directory_inode == other.directory_inode;
  }

  // Each of these returns nothing, or the error of what failed.
  [[nodiscard]] std::optional<ErrorCode> Append(std::string_view bytes);
  [[nodiscard]] std::optional<ErrorCode> WriteOut();
  [[nodiscard]] std::optional<ErrorCode> Commit();
};

namespace {

// Opens the current directory, which the channel keeps: every later step is relative to it.
// Without read permission on it the file can still be made, but the directory cannot be
// synced; O_PATH serves then.
std::optional<ErrorCode> OpenDirectory(UniqueFd& directory, dev_t& device, ino_t& inode) {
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
std::optional<ErrorCode> CheckWhatHasTheName(int directory, const std::string& host_name) {
  struct stat status {};
  if (::fstatat(directory, host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FileError(errno, FileStep::kOpen);
  }
  if (!S_ISREG(status.st_mode)) return ErrorCode::kPathFileAccessError;
  if (::faccessat(directory, host_name.c_str(), W_OK, AT_EACCESS) != 0) {
    return FileError(errno, FileStep::kOpen);
  }
  return std::nullopt;
}

// Mode 0666 through open(2), not mkstemp's 0600: the umask and a default ACL shape the new
// file exactly as they would a plain creation.
std::optional<ErrorCode> CreateTempFile(int directory, const std::string& host_name, UniqueFd& file,
                                        std::string& temp_name) {
  constexpr int kAttempts = 100;
  std::random_device random;
  bool short_form = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = TempName(host_name, short_form, random);
    const int fd = ::openat(directory, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file = UniqueFd(fd);
      temp_name = std::move(name);
      return std::nullopt;
    }
    if (errno == ENAMETOOLONG && !short_form) {
      short_form = true;
    } else if (errno != EEXIST) {
      return FileError(errno, FileStep::kOpen);
    }
  }
  return ErrorCode::kTooManyFiles;
}

}  // namespace

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles() {
  DiscardAll();
}

std::optional<ErrorCode> OutputFiles::Open(int channel, std::string_view name) {
  if (!ValidChannel(channel)) return ErrorCode::kBadFileNameOrNumber;
  if (channels_.contains(channel)) return ErrorCode::kFileAlreadyOpen;
  CheckedFileName checked = CheckFileName(name);
  if (checked.error) return checked.error;

  auto opening = std::make_unique<Channel>();
  opening->host_name = std::move(checked.host_name);
  std::optional<ErrorCode> error =
      OpenDirectory(opening->directory, opening->directory_device, opening->directory_inode);
  if (!error) {
    for (const auto& [other_number, other] : channels_) {
      if (other->SameFile(*opening)) error = ErrorCode::kFileAlreadyOpen;
    }
  }
  if (!error) error = CheckWhatHasTheName(opening->directory.get(), opening->host_name);
  if (!error) {
    error = CreateTempFile(opening->directory.get(), opening->host_name, opening->file,
                           opening->temp_name);
  }
  if (error) {
    opening.reset();
    return error;
  }
  channels_.emplace(channel, std::move(opening));
  return std::nullopt;
}

std::optional<ErrorCode> OutputFiles::Write(int channel, std::string_view text, bool line_end) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return ErrorCode::kBadFileNameOrNumber;
  std::optional<ErrorCode> error = found->second->Append(text);
  if (!error && line_end) error = found->second->Append("\r\n");
  if (error) {
    // The buffer that failed is lost: the file cannot be finished, so it goes now.
    channels_.erase(found);
    return error;
  }
  return std::nullopt;
}

std::optional<ErrorCode> OutputFiles::Close(int channel) {
  if (!ValidChannel(channel)) return ErrorCode::kBadFileNameOrNumber;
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

std::optional<ErrorCode> OutputFiles::Channel::Append(std::string_view bytes) {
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

std::optional<ErrorCode> OutputFiles::Channel::WriteOut() {
  std::size_t done = 0;
  while (done < buffered) {
    const ssize_t written = ::write(file.get(), buffer.data() + done, buffered - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return FileError(errno, FileStep::kWrite);
    // A regular file that takes nothing has no room left.
    if (written == 0) return FileError(ENOSPC, FileStep::kWrite);
    done += static_cast<std::size_t>(written);
  }
  buffered = 0;
  return std::nullopt;
}

std::optional<ErrorCode> OutputFiles::Channel::Commit() {
  if (const auto error = WriteOut()) return error;
  if (::fsync(file.get()) != 0) return FileError(errno, FileStep::kWrite);
  if (file.CloseReportingFailure()) return FileError(errno, FileStep::kWrite);
  // Something else may have taken the name since Open; it is not ours to replace.
  struct stat status {};
  if (::fstatat(directory.get(), host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(status.st_mode)) {
    return ErrorCode::kPathFileAccessError;
  }
  if (::renameat(directory.get(), temp_name.c_str(), directory.get(), host_name.c_str()) != 0) {
    return FileError(errno, FileStep::kWrite);
  }
  committed = true;
  // The file is in place now; a failure here only says the rename may not last a crash.
  // A directory opened with O_PATH (EBADF) or a file system without directory sync (EINVAL)
  // cannot do better.
  if (::fsync(directory.get()) != 0 && errno != EBADF && errno != EINVAL) {
    return FileError(errno, FileStep::kWrite);
  }
  return std::nullopt;
}

}  // namespace kelvor::console
