#include "devices/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

#include "base/unique_dir.h"
#include "base/unique_fd.h"
#include "devices/file_errors.h"

namespace kelvor::devices {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::string_view kTempMarker = "kelvor-";
constexpr std::size_t kTempLetters = 6;
// A hidden name of the pattern this old is a leftover of a run that was killed between link
// and rename; a younger one may be another run's file about to be renamed.
constexpr std::time_t kLeftoverAgeSeconds = 60;

// A hidden name for the new file beside host_name. It starts with a dot, which the name checks
// never let through, so it cannot be the name of a file the program writes; O_EXCL (or link's
// EEXIST) keeps it from being anyone else's. Too long a name falls back to the short form.
std::string TempName(const std::string& host_name, bool short_form, std::random_device& random) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = short_form ? "." : "." + host_name + ".";
  name += kTempMarker;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (std::size_t i = 0; i < kTempLetters; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace

NewFile::~NewFile() {
  if (!in_place_ && !temp_name_.empty()) ::unlinkat(directory_, temp_name_.c_str(), 0);
}

// Mode 0666 through open(2), not mkstemp's 0600: the umask and a default ACL shape the new
// file exactly as they would a plain creation. An unnamed file is named through /proc later,
// so it is made only where /proc is there.
std::optional<FileFailure> NewFile::Create(int directory, const std::string& host_name,
                                           NewFiles how, NewFileMode mode) {
  directory_ = directory;
  host_name_ = host_name;
  mode_ = mode;
  if (how == NewFiles::kUnnamedWhereAllowed && ::access("/proc/self/fd", X_OK) == 0) {
    fd_.Reset(::openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_.mode));
    // A refusal of the unnamed kind (the file system lacks it) or any other: a named
    // creation says what is wrong in the terms a creation has.
  }
  if (!fd_.valid()) {
    if (auto error = CreateNamed()) return error;
  }
  // At once, not only at Close: a hidden name is there to be opened while the file is written.
  TakeOldPermissions();
  return std::nullopt;
}

std::optional<FileFailure> NewFile::CreateNamed() {
  return TakeHiddenName(FileStep::kOpen, [this](const std::string& name) {
    fd_.Reset(::openat(directory_, name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_.mode));
    return fd_.valid();
  });
}

bool NewFile::LinkUnnamedAs(const std::string& name) const {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
  return ::linkat(AT_FDCWD, self.c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::optional<FileFailure> NewFile::LinkUnnamed() {
  return TakeHiddenName(FileStep::kWrite,
                        [this](const std::string& name) { return LinkUnnamedAs(name); });
}

std::optional<FileFailure> NewFile::TakeHiddenName(
    FileStep step, const std::function<bool(const std::string&)>& take) {
  std::random_device random;
  bool short_form = false;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TempName(host_name_, short_form, random);
    if (take(name)) {
      temp_name_ = std::move(name);
      return std::nullopt;
    }
    if (errno == ENAMETOOLONG && !short_form) {
      short_form = true;
    } else if (errno != EEXIST) {
      return Failed(step);
    }
  }
  return FileFailure{.code = console::ErrorCode::kTooManyFiles,
                     .cause = "no free hidden name for the new file beside it"};
}

// A replaced file keeps who may read it: a private application stays private. The owner and
// group only where the process may give them (its own user, a group it is in).
void NewFile::TakeOldPermissions() const {
  if (!mode_.keeps_replaced_permissions) return;
  struct stat old {};
  if (::fstatat(directory_, host_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(old.st_mode)) {
    return;
  }
  if (::fchown(fd_.get(), old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int group_only = ::fchown(fd_.get(), static_cast<uid_t>(-1), old.st_gid);
  }
  ::fchmod(fd_.get(), old.st_mode & 0777);
}

// Hidden names of this file's own pattern left by a run killed between link and rename.
void NewFile::RemoveStaleLeftovers() const {
  const base::UniqueDir listing = base::UniqueDir::Of(
      base::UniqueFd(::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!listing.valid()) return;
  const std::string prefix = "." + host_name_ + "." + std::string(kTempMarker);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTempLetters || !name.starts_with(prefix)) continue;
    struct stat status {};
    if (::fstatat(directory_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        status.st_mtime + kLeftoverAgeSeconds < now) {
      ::unlinkat(directory_, entry->d_name, 0);
    }
  }
}

FileFailure NewFile::Failed(FileStep step) {
  system_error_ = errno;
  return FailedCall(system_error_, step);
}

std::optional<FileFailure> NewFile::PutInPlace() {
  const bool unnamed = temp_name_.empty();
  // Something else may have taken the name since Open; it is not ours to replace.
  struct stat status {};
  const bool name_taken =
      ::fstatat(directory_, host_name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (name_taken && !S_ISREG(status.st_mode)) return NotARegularFile();
  TakeOldPermissions();
  if (auto error = SyncOnce()) return error;
  if (unnamed && !name_taken) {
    // A name nobody has: the file takes it at once and never has another. One that was taken
    // meanwhile is replaced as any other.
    if (LinkUnnamedAs(host_name_)) {
      in_place_ = true;
    } else if (errno != EEXIST) {
      return Failed(FileStep::kWrite);
    }
  }
  if (!in_place_) {
    if (unnamed) {
      // Named only now, and renamed at once: a kill can leave the hidden name only in between.
      if (auto error = LinkUnnamed()) return error;
    } else if (!fd_.Close()) {
      return Failed(FileStep::kWrite);
    }
    if (::renameat(directory_, temp_name_.c_str(), directory_, host_name_.c_str()) != 0) {
      return Failed(FileStep::kWrite);
    }
    in_place_ = true;
  }
  return Finish();
}

std::optional<FileFailure> NewFile::PutUnderFreeName(const std::string& name, FreeName& outcome) {
  outcome = FreeName::kInUse;
  if (auto error = SyncOnce()) return error;
  // link(2) never replaces: EEXIST says another file has the name, and nothing changed.
  const bool linked = temp_name_.empty() ? LinkUnnamedAs(name)
                                         : ::linkat(directory_, temp_name_.c_str(), directory_,
                                                    name.c_str(), 0) == 0;
  if (!linked) {
    if (errno == EEXIST) return std::nullopt;
    return Failed(FileStep::kWrite);
  }
  outcome = FreeName::kTaken;
  in_place_ = true;
  if (!temp_name_.empty()) ::unlinkat(directory_, std::exchange(temp_name_, {}).c_str(), 0);
  return Finish();
}

namespace {

// Whether name in directory is the very file that fd is open on.
bool IsFileOf(int directory, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

std::optional<FileFailure> NewFile::PutInPlaceOf(const std::string& name, base::UniqueFd& held,
                                                 FreeName& outcome) {
  outcome = FreeName::kInUse;
  // Another file under the name is left alone before anything moves; the exchange below is
  // for one that takes the name from here on.
  if (!IsFileOf(directory_, name, held.get())) return std::nullopt;
  if (auto error = SyncOnce()) return error;
  if (temp_name_.empty()) {
    if (auto error = LinkUnnamed()) return error;
  }
  const char* hidden = temp_name_.c_str();
  if (::renameat2(directory_, hidden, directory_, name.c_str(), RENAME_EXCHANGE) == 0) {
    if (!IsFileOf(directory_, temp_name_, held.get())) {
      // Another file had the name: it goes back as it was.
      if (::renameat2(directory_, hidden, directory_, name.c_str(), RENAME_EXCHANGE) != 0) {
        return Failed(FileStep::kWrite);
      }
      return std::nullopt;
    }
    held.Reset();
    ::unlinkat(directory_, hidden, 0);  // the file replaced, under the hidden name now
  } else if (errno == ENOENT) {
    return std::nullopt;  // nothing has the name any more
  } else if (errno == EINVAL || errno == ENOSYS) {
    if (!IsFileOf(directory_, name, held.get())) return std::nullopt;
    held.Reset();
    if (::renameat(directory_, hidden, directory_, name.c_str()) != 0) {
      return Failed(FileStep::kWrite);
    }
  } else {
    return Failed(FileStep::kWrite);
  }
  temp_name_.clear();
  in_place_ = true;
  outcome = FreeName::kTaken;
  return Finish();
}

std::optional<FileFailure> NewFile::SyncOnce() {
  if (synced_) return std::nullopt;
  if (::fsync(fd_.get()) != 0) return Failed(FileStep::kWrite);
  synced_ = true;
  return std::nullopt;
}

std::optional<FileFailure> NewFile::Finish() {
  if (!fd_.Close()) return Failed(FileStep::kWrite);
  RemoveStaleLeftovers();
  // The file is in place now; a failure here only says the rename may not last a crash.
  // A directory opened with O_PATH (EBADF) or a file system without directory sync (EINVAL)
  // cannot do better.
  if (::fsync(directory_) != 0 && errno != EBADF && errno != EINVAL) {
    return Failed(FileStep::kWrite);
  }
  return std::nullopt;
}

}  // namespace kelvor::devices
