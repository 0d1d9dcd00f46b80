#include "app/applications/folder_reading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/send/application_check.h"
#include "base/unique_dir.h"
#include "base/unique_fd.h"

namespace kelvor::applications {
namespace {

// The build's 64-bit file offsets (CMakeLists.txt): readdir on a 32-bit machine takes a large
// disk's inode numbers instead of failing with EOVERFLOW.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8);

std::string Reason(int error) {
  return std::string("cannot be read: ") + std::strerror(error);
}

// The file's bytes, until past `most` or its end; its modification time.
void ReadInto(int folder, FolderFile& file, std::size_t most) {
  // Non-blocking, so that a FIFO of that name cannot hold the list up.
  const base::UniqueFd fd(
      openat(folder, file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!fd.valid()) {
    file.unreadable = Reason(errno);
    // Its time all the same, so that it is listed where it belongs.
    if (fstatat(folder, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      file.modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    }
    return;
  }
  if (fstat(fd.get(), &status) != 0) {
    file.unreadable = Reason(errno);
  } else if (file.modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
             !S_ISREG(status.st_mode)) {
    file.unreadable = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
  } else {
    file.bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), most) + 1);
    char buffer[16 * 1024];
    while (file.bytes.size() <= most) {
      const ssize_t got = read(fd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        file.unreadable = Reason(errno);
        break;
      }
      if (got == 0) break;
      file.bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
}

}  // namespace

FolderFile ReadFolderFile(int folder, const std::string& name) {
  FolderFile file;
  file.name = name;
  ReadInto(folder, file,
           KindOfName(name) == FileKind::kPacket ? kMostPacketBytes : send::kMostApplicationBytes);
  return file;
}

FolderContents ReadFolder(const std::string& path) {
  const base::UniqueDir folder(opendir(path.c_str()));
  if (!folder.valid()) throw FolderError(std::strerror(errno));
  FolderContents contents;
  contents.path = path;
  const int descriptor = dirfd(folder.get());
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder.get());
    if (entry == nullptr) {
      if (errno != 0) throw FolderError(std::strerror(errno));
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name == kIntakeMarker) {
      contents.intake = true;
      continue;
    }
    if (entry->d_type == DT_DIR) continue;  // a folder is no file to pass over
    const FileKind kind = KindOfName(name);
    if (kind == FileKind::kOther) {
      ++contents.passed_over;
      continue;
    }
    contents.files.push_back(ReadFolderFile(descriptor, std::string(name)));
  }
  return contents;
}

}  // namespace kelvor::applications
