#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// `--packet OUT.PKT`: the packet written as a file for a mailer of the user's own, through the
// program's one way of making a file (devices/new_file.h): unnamed until whole, then put in
// place, the umask or the replaced file's mode and owner kept.
namespace kelvor::send {

// Which file a descriptor or a name is: the packet may never replace the file being sent.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

struct PacketFileFailure {
  bool refused = false;  // the name is one the program will not replace (else: a failure)
  // refused: what the name is ("is not a regular file: ..."); else why the write failed
  // ("File too large").
  std::string reason;
};

// Writes the bytes as the file at `path` (any directory). Only a regular file is replaced,
// never `input` (the application being sent, under this name or another); a directory, a
// device, a pipe or a symbolic link there is refused. Nothing is left behind on a failure: the
// old file stays as it was, the new one is gone.
std::optional<PacketFileFailure> WritePacketFile(const std::string& path, const std::string& bytes,
                                                 const FileIdentity& input);

}  // namespace kelvor::send
