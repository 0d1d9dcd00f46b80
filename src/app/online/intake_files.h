#pragma once

#include <sys/types.h>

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

// The file channels of an online session: applications go into the intake folder, beside
// those of every other session, and never replace one of theirs.
//
// A name from the caller is confined to the folder (ConfinedFileName). The file is written
// complete while it has no name, mode 0640 less the umask, then takes the name with link(2),
// which fails when another file has it: the next variant is tried then (SMITH.APP,
// SMITH-2.APP, ...). Only the session's own file is ever replaced, and only while the name
// still holds the very file the session stored there: a caller who confirms again replaces
// their application; one who confirms under another last name has the new file stored and
// the earlier one of the session removed, so a session leaves one application.
//
// A failure's cause names the file as it is in the folder, never the folder's path: it goes
// to the coordinator's log, not to the caller.
class IntakeFiles final : public console::FileChannels {
 public:
  // folder: the intake folder, open for the life of the session.
  explicit IntakeFiles(base::UniqueFd folder,
                       devices::NewFiles new_files = devices::NewFiles::kUnnamedWhereAllowed);
  ~IntakeFiles() override;
  IntakeFiles(const IntakeFiles&) = delete;
  IntakeFiles& operator=(const IntakeFiles&) = delete;

  [[nodiscard]] std::optional<console::RaisedError> Open(int channel,
                                                         std::string_view name) override;
  [[nodiscard]] std::optional<console::RaisedError> Write(int channel, std::string_view text,
                                                          bool line_end) override;
  [[nodiscard]] std::optional<console::RaisedError> Close(int channel) override;
  void DiscardAll() override;
  std::vector<int> OpenChannels() const override;

  // The name the session's application has in the folder (code page 437, as the screen shows
  // it); nullopt until one is stored.
  std::optional<std::string> StoredName() const;
  // How many times an application was stored (a confirmation that replaced the session's
  // earlier one counts again).
  int StoredCount() const { return stored_count_; }

 private:
  struct Pending;
  struct Stored {
    std::string asked_name;  // the confined name the application asked for
    std::string host_name;   // the name it has: that one or a variant
    dev_t device = 0;
    ino_t inode = 0;
  };

  // Whether the name still holds the file the session stored.
  bool StillOurs(const Stored& stored) const;
  [[nodiscard]] std::optional<devices::FileFailure> Place(Pending& pending, Stored& placed);

  base::UniqueFd folder_;
  devices::NewFiles new_files_;
  std::map<int, std::unique_ptr<Pending>> pending_;
  std::optional<Stored> stored_;
  int stored_count_ = 0;
};

}  // namespace kelvor::online
