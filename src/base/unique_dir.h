#pragma once

#include <dirent.h>

#include <utility>

#include "base/unique_fd.h"

namespace kelvor::base {

// Owns one directory stream: closedir(3) when the owner goes.
class UniqueDir {
 public:
  UniqueDir() = default;
  // Takes a stream opendir(3) or fdopendir(3) gave (null for none).
  explicit UniqueDir(DIR* dir) : dir_(dir) {}
  ~UniqueDir() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  UniqueDir(const UniqueDir&) = delete;
  UniqueDir& operator=(const UniqueDir&) = delete;
  UniqueDir(UniqueDir&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}
  UniqueDir& operator=(UniqueDir&& other) noexcept {
    std::swap(dir_, other.dir_);
    return *this;
  }

  // The stream of the directory open as fd (fdopendir(3)), which then owns fd; on failure
  // (errno set) fd is closed and the result holds nothing.
  static UniqueDir Of(UniqueFd fd) {
    UniqueDir dir;
    if (!fd.valid()) return dir;
    dir.dir_ = ::fdopendir(fd.get());
    if (dir.dir_ != nullptr) static_cast<void>(fd.Release());
    return dir;
  }

  DIR* get() const { return dir_; }
  bool valid() const { return dir_ != nullptr; }

 private:
  DIR* dir_ = nullptr;
};

}  // namespace kelvor::base
