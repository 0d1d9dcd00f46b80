#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "console/error_code.h"
#include "devices/file_errors.h"

namespace kelvor::devices {

// How a replacement file is made before it takes its name.
enum class NewFiles {
  kUnnamedWhereAllowed,  // O_TMPFILE, a hidden name only where the file system refuses it
  kNamed,                // a hidden name from the start
};

// How a new file starts: the mode it is created with (the umask and a default ACL still
// apply), and whether it takes the permissions of the file it replaces.
struct NewFileMode {
  mode_t mode = 0666;
  bool keeps_replaced_permissions = true;
};

// What became of a file that was to take a name nobody has.
enum class FreeName {
  kTaken,  // the file has the name now
  kInUse,  // another file has it: nothing changed, the file may try another name
};

// The new file that will replace host_name in a directory: written while it has no name (or a
// hidden one), then put in place by PutInPlace, or given a name nobody has by PutUnderFreeName.
// A kill at any moment leaves the old file whole and, with an unnamed file, no name behind
// (but for the microseconds between link and rename when it replaces one).
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // A file that never took its name is removed.
  ~NewFile();

  // Creates the file in directory (a descriptor the caller keeps open): mode 0666 less the
  // umask as any creation, or the permission bits of the file that has the name now.
  [[nodiscard]] std::optional<FileFailure> Create(int directory, const std::string& host_name,
                                                  NewFiles how, NewFileMode mode = {});
  int fd() const { return fd_.get(); }
  // Gives the file the permission bits, and where the process may set them the owner and
  // group, of the file that has the name now; syncs it, names it and renames it over the name.
  // On failure the old file stays and the destructor removes the new one.
  [[nodiscard]] std::optional<FileFailure> PutInPlace();
  // Syncs the file and gives it name only if no file has it, never replacing one (link(2),
  // which fails when the name exists): kInUse leaves everything as it was, so the caller may
  // try another name. The error of a failing step otherwise.
  [[nodiscard]] std::optional<FileFailure> PutUnderFreeName(const std::string& name,
                                                            FreeName& outcome);
  // Puts the file in place of the one `held` is open on, only while name still holds that
  // very file (an open file's inode is never reused, so the comparison is certain): the two
  // are exchanged in one step (renameat2 RENAME_EXCHANGE), the one taken out is compared with
  // held, and exchanged back untouched when it is another. kInUse leaves the name as it was
  // and the file unnamed to it, free to try PutUnderFreeName. Where the file system cannot
  // exchange names, the name is compared and then replaced. held is closed once its file is
  // replaced, before the file goes, so that it goes at once (an open file unlinked would wait
  // on the file system's orphan list).
  [[nodiscard]] std::optional<FileFailure> PutInPlaceOf(const std::string& name,
                                                        base::UniqueFd& held, FreeName& outcome);
  // The errno of the system call whose failure Create, PutInPlace or PutUnderFreeName
  // returned; 0 for a failure of no call (the name taken by something other than a file, no
  // hidden name free).
  int system_error() const { return system_error_; }

 private:
  [[nodiscard]] std::optional<FileFailure> CreateNamed();
  // The error for the system call that just failed, its errno kept.
  [[nodiscard]] FileFailure Failed(FileStep step);
  // Gives the unnamed file a name; false with errno set when it cannot.
  bool LinkUnnamedAs(const std::string& name) const;
  // Gives it a hidden name of its own.
  [[nodiscard]] std::optional<FileFailure> LinkUnnamed();
  // Tries hidden names until take gets one (true); a failure other than the name being taken
  // or too long is the error of that step.
  [[nodiscard]] std::optional<FileFailure> TakeHiddenName(
      FileStep step, const std::function<bool(const std::string&)>& take);
  void TakeOldPermissions() const;
  void RemoveStaleLeftovers() const;
  [[nodiscard]] std::optional<FileFailure> SyncOnce();
  // Closes the file and syncs the directory, once the file has its name.
  [[nodiscard]] std::optional<FileFailure> Finish();

  int directory_ = -1;
  std::string host_name_;
  base::UniqueFd fd_;
  std::string temp_name_;  // the hidden name, once the file has one
  NewFileMode mode_;
  bool synced_ = false;
  bool in_place_ = false;
  int system_error_ = 0;
};

}  // namespace kelvor::devices
