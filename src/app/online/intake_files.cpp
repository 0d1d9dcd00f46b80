#include "app/online/intake_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "app/online/stored_name.h"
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
// Names tried before the folder counts as full of this name.
constexpr int kMaxVariants = 10000;

console::RaisedError Failed(ErrorCode code, std::string cause) {
  return {.code = code, .cause = std::move(cause)};
}

}  // namespace

struct IntakeFiles::Pending {
  devices::NewFile file;
  std::string host_name;  // the confined name, before any variant
  bool replaces_own = false;
  std::string text;
};

IntakeFiles::IntakeFiles(base::UniqueFd folder, devices::NewFiles new_files)
    : folder_(std::move(folder)), new_files_(new_files) {}

IntakeFiles::~IntakeFiles() {
  DiscardAll();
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
  const devices::CheckedFileName checked = devices::CheckFileName(ConfinedFileName(name));
  if (checked.error) {
    return Failed(*checked.error, "the name '" + screen::cp437::ToUtf8(name) + "' is refused");
  }
  auto pending = std::make_unique<Pending>();
  pending->host_name = checked.host_name;
  // The session's own file under this name is the one replaced; any other file of the name
  // is another session's.
  pending->replaces_own = stored_ && stored_->asked_name == pending->host_name;
  const std::string& target = pending->replaces_own ? stored_->host_name : pending->host_name;
  if (const auto failure =
          pending->file.Create(folder_.get(), target, new_files_,
                               {.mode = kApplicationMode, .keeps_replaced_permissions = false})) {
    return Failed(failure->code, "cannot create " + target + ": " + failure->cause);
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
    return Failed(failure->code, "cannot store " + closing->host_name + ": " + failure->cause);
  }
  // One application a session: an earlier one under another name goes, if it is still ours.
  if (stored_ && stored_->host_name != placed.host_name && StillOurs(*stored_)) {
    ::unlinkat(folder_.get(), stored_->host_name.c_str(), 0);
  }
  stored_ = std::move(placed);
  ++stored_count_;
  return std::nullopt;
}

std::optional<devices::FileFailure> IntakeFiles::Place(Pending& pending, Stored& placed) {
  std::string_view rest = pending.text;
  while (!rest.empty()) {
    const ssize_t written = ::write(pending.file.fd(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return devices::FailedCall(errno, devices::FileStep::kWrite);
    if (written == 0) return devices::FailedCall(ENOSPC, devices::FileStep::kWrite);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  struct stat status {};
  if (::fstat(pending.file.fd(), &status) != 0) {
    return devices::FailedCall(errno, devices::FileStep::kWrite);
  }
  placed.asked_name = pending.host_name;
  placed.device = status.st_dev;
  placed.inode = status.st_ino;
  if (pending.replaces_own && StillOurs(*stored_)) {
    placed.host_name = stored_->host_name;
    return pending.file.PutInPlace();
  }
  for (int n = 1; n <= kMaxVariants; ++n) {
    placed.host_name = NameVariant(pending.host_name, n);
    devices::FreeName outcome = devices::FreeName::kInUse;
    if (auto failure = pending.file.PutUnderFreeName(placed.host_name, outcome)) return failure;
    if (outcome == devices::FreeName::kTaken) return std::nullopt;
  }
  return devices::FileFailure{.code = ErrorCode::kTooManyFiles,
                              .cause = "every variant of the name is taken"};
}

bool IntakeFiles::StillOurs(const Stored& stored) const {
  struct stat status {};
  return ::fstatat(folder_.get(), stored.host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode) && status.st_dev == stored.device && status.st_ino == stored.inode;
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

}  // namespace kelvor::online
