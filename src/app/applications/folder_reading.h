#pragma once

#include <stdexcept>
#include <string>

#include "app/applications/folder_contents.h"

namespace kelvor::applications {

// Why a folder cannot be listed ("No such file or directory").
class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the folder's .APP and .pkt files (not its subfolders), each only when it is a regular
// file, until past its kind's limit; a file that cannot be read says why.
// Throws FolderError when the folder itself cannot be read.
FolderContents ReadFolder(const std::string& path);

// One such file, `name` in the folder open as `folder` (AT_FDCWD: a path from the current
// folder), read as ReadFolder reads each.
FolderFile ReadFolderFile(int folder, const std::string& name);

}  // namespace kelvor::applications
