#include "support/scratch_tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kelvor::test_support {

ScratchTmpfs::ScratchTmpfs(const std::string& where, const std::string& options) : where_(where) {
  std::filesystem::create_directory(where_);
  if (::unshare(CLONE_NEWNS) != 0) {
    why_not_ = std::string("no private mount namespace: ") + std::strerror(errno);
  } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_not_ = std::string("mounts cannot be made private: ") + std::strerror(errno);
  } else if (::mount("kelvor-test", where_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_not_ = std::string("mounting a tmpfs is not allowed: ") + std::strerror(errno);
  } else {
    mounted_ = true;
  }
}

ScratchTmpfs::~ScratchTmpfs() {
  if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}

bool ScratchTmpfs::MakeReadOnly() {
  return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void FillDisk(const std::string& filler) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The assertion returns only when nothing was opened, so nothing leaks.
  // cppcheck-suppress resourceLeak
  ASSERT_GE(fd, 0) << filler << ": " << std::strerror(errno);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "f", 1) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace kelvor::test_support
