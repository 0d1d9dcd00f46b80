#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "console/file_channels.h"
#include "devices/new_file.h"

namespace kelvor::online {

// The defaults of the intake folder's bounds.
inline constexpr int kDefaultMostApplications = 1000;
inline constexpr std::uint64_t kDefaultKeepFreeMebibytes = 100;
inline constexpr std::uint64_t kBytesPerMebibyte = std::uint64_t{1024} * 1024;

// How much the intake folder may hold: a session stores nothing that would put more .APP
// files in it than most_applications, or leave less than keep_free_bytes free on its file
// system.
struct IntakeLimits {
  int most_applications = kDefaultMostApplications;
  std::uint64_t keep_free_bytes = kDefaultKeepFreeMebibytes * kBytesPerMebibyte;
};

// The file channels of an online session: applications go into the intake folder, beside
// those of every other session, and never replace one of theirs.
//
// A name from the caller is confined to the folder (ConfinedFileName). The file is written
// complete while it has no name, mode 0640 less the umask, then takes the first variant of
// the name that no file has (SMITH.APP, SMITH-2.APP, ...) with link(2), which fails when
// another file has it. A session leaves one application: it keeps its stored file open, so
// that what it compares a name with is that very file; a confirmation under the same name
// takes its place (exchanged in one step, and only if it is still there), one under another
// name is stored and the earlier one removed if its name still holds it. Once the coordinator
// has taken the file away, the next confirmation stores a new one.
//
// Failures say why in words with the folder's path: the cause goes to the coordinator's log,
// never to the caller.
class IntakeFiles final : public console::FileChannels {
 public:
  // folder: the intake folder's path, opened here for the life of the session.
  explicit IntakeFiles(std::string folder, IntakeLimits limits = {},
                       devices::NewFiles new_files = devices::NewFiles::kUnnamedWhereAllowed);
  ~IntakeFiles() override;
  IntakeFiles(const IntakeFiles&) = delete;
  IntakeFiles& operator=(const IntakeFiles&) = delete;

  // Whether the folder can take an application now (it opened, and is within its bounds):
  // nullopt, or the error and its cause.
  [[nodiscard]] std::optional<console::RaisedError> CheckCanTake() const;

  [[nodiscard]] std::optional<console::RaisedError> Open(int channel,
                                                         std::string_view name) override;
  [[nodiscard]] std::optional<console::RaisedError> Write(int channel, std::string_view text,
                                                          bool line_end) override;
  [[nodiscard]] std::optional<console::RaisedError> Close(int channel) override;
  void DiscardAll() override;
  std::vector<int> OpenChannels() const override;

  // The name the session's application was stored under in the folder (code page 437); nullopt
  // until one is stored.
  std::optional<std::string> StoredName() const;
  // Its receipt code (form::ReceiptCode); nullopt until one is stored.
  std::optional<std::string> StoredReceipt() const;
  // How many times an application was stored (a confirmation that replaced the session's
  // earlier one counts again).
  int StoredCount() const { return stored_count_; }

 private:
  struct Pending;
  struct Stored {
    std::string asked_name;  // the confined name the application asked for
    std::string host_name;   // the name it was given: that one or a variant
    std::string receipt;
    base::UniqueFd file;  // the stored file itself, held open
  };
  struct FolderCount;

  [[nodiscard]] std::optional<devices::FileFailure> CountFolder(FolderCount& count) const;
  // Whether the name still holds the very file the session stored.
  bool StillOurs(const Stored& stored) const;
  [[nodiscard]] std::optional<devices::FileFailure> WithinLimits(std::uint64_t new_bytes,
                                                                 const FolderCount& count) const;
  [[nodiscard]] std::optional<devices::FileFailure> Place(Pending& pending, Stored& placed);
  [[nodiscard]] std::optional<devices::FileFailure> PutUnderFreeName(Pending& pending,
                                                                     const FolderCount& count,
                                                                     std::string& host_name) const;

  std::string folder_path_;
  base::UniqueFd folder_;
  std::optional<devices::FileFailure> unusable_;  // why the folder cannot be used at all
  IntakeLimits limits_;
  devices::NewFiles new_files_;
  std::map<int, std::unique_ptr<Pending>> pending_;
  std::optional<Stored> stored_;
  int stored_count_ = 0;
};

}  // namespace kelvor::online
