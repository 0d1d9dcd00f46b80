#include "app/online/intake_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>

#include "app/form/receipt_code.h"
#include "app/online/stored_name.h"
#include "base/ascii.h"
#include "base/unique_dir.h"
#include "devices/file_errors.h"
#include "devices/file_name.h"
#include "screen/cp437.h"

namespace kelvor::online {
namespace {

using console::ErrorCode;

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
// Readable by the coordinator's group, by nobody else: applications hold addresses and
// telephone numbers.
constexpr mode_t kApplicationMode = 0640;
// Variants tried beyond the names the folder was seen to hold: each one taken meanwhile is a
// file another session stored since, so this bounds only a folder filling without end.
constexpr int kVariantsBeyondSeen = 10000;

bool IsApplicationName(std::string_view name) {
  constexpr std::string_view kEnding = ".app";
  return !name.starts_with('.') && name.size() > kEnding.size() &&
         base::AsciiLower(name.substr(name.size() - kEnding.size())) == kEnding;
}

console::RaisedError Failed(ErrorCode code, std::string cause) {
  return {.code = code, .cause = std::move(cause)};
}

console::RaisedError Failed(devices::FileFailure failure) {
  return {.code = failure.code, .cause = std::move(failure.cause)};
}

std::string Mebibytes(std::uint64_t bytes) {
  return std::to_string(bytes / kBytesPerMebibyte) + " MiB";
}

}  // namespace

struct IntakeFiles::Pending {
  devices::NewFile file;
  std::string host_name;  // the confined name, before any variant
  std::string text;
};

// What the folder holds, from one reading of it.
struct IntakeFiles::FolderCount {
  int applications = 0;
  std::set<std::string> names;
};

IntakeFiles::IntakeFiles(std::string folder, IntakeLimits limits, devices::NewFiles new_files)
    : folder_path_(std::move(folder)), limits_(limits), new_files_(new_files) {
  folder_.Reset(::open(folder_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.valid() || ::faccessat(folder_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    unusable_ = devices::FailedCall(errno, devices::FileStep::kOpen);
    unusable_->cause = "cannot take applications into " + folder_path_ + ": " + unusable_->cause;
  }
}

IntakeFiles::~IntakeFiles() {
  DiscardAll();
}

std::optional<console::RaisedError> IntakeFiles::CheckCanTake() const {
  if (unusable_) return Failed(*unusable_);
  FolderCount count;
  if (auto failure = CountFolder(count)) return Failed(std::move(*failure));
  if (auto failure = WithinLimits(0, count)) return Failed(std::move(*failure));
  return std::nullopt;
}

std::optional<devices::FileFailure> IntakeFiles::CountFolder(FolderCount& count) const {
  const base::UniqueDir listing = base::UniqueDir::Of(
      base::UniqueFd(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!listing.valid()) {
    devices::FileFailure failure = devices::FailedCall(errno, devices::FileStep::kOpen);
    failure.cause = "cannot read the intake folder " + folder_path_ + ": " + failure.cause;
    return failure;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (IsApplicationName(name)) ++count.applications;
    count.names.emplace(name);
  }
  return std::nullopt;
}

std::optional<devices::FileFailure> IntakeFiles::WithinLimits(std::uint64_t new_bytes,
                                                              const FolderCount& count) const {
  if (count.applications >= limits_.most_applications) {
    return devices::FileFailure{
        .code = ErrorCode::kTooManyFiles,
        .cause = "the intake folder " + folder_path_ + " holds " +
                 std::to_string(count.applications) + " applications, the most it takes" +
                 " (--max-applications " + std::to_string(limits_.most_applications) + ")"};
  }
  struct statvfs space {};
  if (::fstatvfs(folder_.get(), &space) != 0) {
    devices::FileFailure failure = devices::FailedCall(errno, devices::FileStep::kOpen);
    failure.cause = "cannot see the free space of " + folder_path_ + ": " + failure.cause;
    return failure;
  }
  const std::uint64_t available = std::uint64_t{space.f_bavail} * space.f_frsize;
  if (available < new_bytes || available - new_bytes < limits_.keep_free_bytes) {
    return devices::FileFailure{
        .code = ErrorCode::kDiskFull,
        .cause = "the intake folder " + folder_path_ + " has " + Mebibytes(available) +
                 " free, and keeps " + Mebibytes(limits_.keep_free_bytes) + " free (--keep-free)"};
  }
  return std::nullopt;
}

std::optional<console::RaisedError> IntakeFiles::Open(int channel, std::string_view name) {
  if (channel < kFirstChannel || channel > kLastChannel) {
    return Failed(ErrorCode::kBadFileNameOrNumber,
                  "there is no channel " + std::to_string(channel));
  }
  if (pending_.contains(channel)) {
    return Failed(ErrorCode::kFileAlreadyOpen,
                  "channel " + std::to_string(channel) + " is already open");
  }
  if (unusable_) return Failed(*unusable_);
  const devices::CheckedFileName checked = devices::CheckFileName(ConfinedFileName(name));
  if (checked.error) {
    return Failed(*checked.error, "the name '" + screen::cp437::ToUtf8(name) + "' is refused");
  }
  auto pending = std::make_unique<Pending>();
  pending->host_name = checked.host_name;
  if (const auto failure =
          pending->file.Create(folder_.get(), pending->host_name, new_files_,
                               {.mode = kApplicationMode, .keeps_replaced_permissions = false})) {
    return Failed(failure->code, "cannot create " + pending->host_name + " in " + folder_path_ +
                                     ": " + failure->cause);
  }
  pending_.emplace(channel, std::move(pending));
  return std::nullopt;
}

std::optional<console::RaisedError> IntakeFiles::Write(int channel, std::string_view text,
                                                       bool line_end) {
  const auto found = pending_.find(channel);
  if (found == pending_.end()) {
    return Failed(ErrorCode::kBadFileNameOrNumber,
                  "channel " + std::to_string(channel) + " is not open");
  }
  found->second->text.append(text);
  if (line_end) found->second->text.append("\r\n");
  return std::nullopt;
}

std::optional<console::RaisedError> IntakeFiles::Close(int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) {
    return Failed(ErrorCode::kBadFileNameOrNumber,
                  "there is no channel " + std::to_string(channel));
  }
  const auto found = pending_.find(channel);
  if (found == pending_.end()) return std::nullopt;
  const std::unique_ptr<Pending> closing = std::move(found->second);
  pending_.erase(found);
  Stored placed;
  if (const auto failure = Place(*closing, placed)) {
    const std::string& cause = failure->cause;
    return Failed(failure->code, cause.starts_with("the intake folder ")
                                     ? cause
                                     : "cannot store " + closing->host_name + " in " +
                                           folder_path_ + ": " + cause);
  }
  // One application a session: an earlier one under another name goes, if it is still ours.
  if (stored_ && stored_->host_name != placed.host_name && StillOurs(*stored_)) {
    stored_->file.Reset();  // so that the file goes at once, not once the session ends
    ::unlinkat(folder_.get(), stored_->host_name.c_str(), 0);
  }
  stored_ = std::move(placed);
  ++stored_count_;
  return std::nullopt;
}

std::optional<devices::FileFailure> IntakeFiles::Place(Pending& pending, Stored& placed) {
  FolderCount count;
  if (auto failure = CountFolder(count)) return failure;
  // The session's own file makes way for this one: it does not count against the folder.
  const bool ours_there = stored_ && StillOurs(*stored_);
  if (ours_there) --count.applications;
  if (auto failure = WithinLimits(pending.text.size(), count)) return failure;
  std::string_view rest = pending.text;
  while (!rest.empty()) {
    const ssize_t written = ::write(pending.file.fd(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return devices::FailedCall(errno, devices::FileStep::kWrite);
    if (written == 0) return devices::FailedCall(ENOSPC, devices::FileStep::kWrite);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  placed.asked_name = pending.host_name;
  placed.receipt = form::ReceiptCode(pending.text);
  placed.file.Reset(::fcntl(pending.file.fd(), F_DUPFD_CLOEXEC, 0));
  if (!placed.file.valid()) return devices::FailedCall(errno, devices::FileStep::kWrite);
  if (ours_there && stored_->asked_name == pending.host_name) {
    devices::FreeName outcome = devices::FreeName::kInUse;
    if (auto failure = pending.file.PutInPlaceOf(stored_->host_name, stored_->file, outcome))
      return failure;
    if (outcome == devices::FreeName::kTaken) {
      placed.host_name = stored_->host_name;
      return std::nullopt;
    }
  }
  return PutUnderFreeName(pending, count, placed.host_name);
}

std::optional<devices::FileFailure> IntakeFiles::PutUnderFreeName(Pending& pending,
                                                                  const FolderCount& count,
                                                                  std::string& host_name) const {
  int tried = 0;
  for (int n = 1; tried <= kVariantsBeyondSeen; ++n) {
    host_name = NameVariant(pending.host_name, n);
    if (count.names.contains(host_name)) continue;
    ++tried;
    devices::FreeName outcome = devices::FreeName::kInUse;
    if (auto failure = pending.file.PutUnderFreeName(host_name, outcome)) return failure;
    if (outcome == devices::FreeName::kTaken) return std::nullopt;
  }
  return devices::FileFailure{.code = ErrorCode::kTooManyFiles,
                              .cause = "every variant of the name is taken"};
}

bool IntakeFiles::StillOurs(const Stored& stored) const {
  struct stat named {};
  struct stat held {};
  return ::fstatat(folder_.get(), stored.host_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(stored.file.get(), &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

void IntakeFiles::DiscardAll() {
  pending_.clear();
}

std::vector<int> IntakeFiles::OpenChannels() const {
  std::vector<int> open;
  for (const auto& [channel, pending] : pending_) open.push_back(channel);
  return open;
}

std::optional<std::string> IntakeFiles::StoredName() const {
  if (!stored_) return std::nullopt;
  return screen::cp437::FromUtf8(stored_->host_name);
}

std::optional<std::string> IntakeFiles::StoredReceipt() const {
  if (!stored_) return std::nullopt;
  return stored_->receipt;
}

}  // namespace kelvor::online
