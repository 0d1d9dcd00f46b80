#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "base/unique_dir.h"
#include "base/unique_fd.h"

// The owners of descriptors and directory streams: each closed exactly once, on every way.
namespace kelvor::base {
namespace {

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

int OpenDevNull() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

TEST(UniqueFdTest, EachWayOfLettingGoClosesOnceOrHandsOver) {
  struct Case {
    const char* name;
    bool (*let_go)(UniqueFd& owner);  // true when the descriptor should still be open
  };
  const Case cases[] = {
      {"goes out of scope", [](UniqueFd&) { return false; }},
      {"reset",
       [](UniqueFd& owner) {
         owner.Reset();
         return false;
       }},
      {"closed",
       [](UniqueFd& owner) {
         EXPECT_TRUE(owner.Close());
         EXPECT_FALSE(owner.valid());
         return false;
       }},
      {"moved into another that goes",
       [](UniqueFd& owner) {
         const UniqueFd other = std::move(owner);
         // The moved-from owner is what is looked at.
         EXPECT_FALSE(owner.valid());  // NOLINT(bugprone-use-after-move)
         return false;
       }},
      {"moved over another",
       [](UniqueFd& owner) {
         UniqueFd other(OpenDevNull());
         const int replaced = other.get();
         other = std::move(owner);
         EXPECT_NE(replaced, other.get());
         EXPECT_FALSE(IsOpen(replaced));
         static_cast<void>(other.Release());  // left open for the check
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = OpenDevNull();
    bool still_open = false;
    {
      UniqueFd owner(fd);
      ASSERT_TRUE(owner.valid());
      still_open = c.let_go(owner);
    }
    EXPECT_EQ(IsOpen(fd), still_open);
    if (still_open) close(fd);
  }
}

TEST(UniqueFdTest, ReleaseHandsTheDescriptorOverAndCloseSaysWhenCloseFailed) {
  const int fd = OpenDevNull();
  {
    UniqueFd owner(fd);
    EXPECT_EQ(owner.Release(), fd);
    EXPECT_FALSE(owner.valid());
  }
  EXPECT_TRUE(IsOpen(fd));
  close(fd);
  // fd is closed now: closing it again fails, and Close says so with errno.
  UniqueFd stale(fd);
  errno = 0;
  EXPECT_FALSE(stale.Close());
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(UniqueFd().Close());  // nothing held
}

TEST(UniqueDirTest, OwnsTheDirectoryItIsMadeOfAndClosesIt) {
  const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The UniqueFd below takes it, which cppcheck does not follow.
  // cppcheck-suppress resourceLeak
  ASSERT_GE(fd, 0);
  {
    const UniqueDir dir = UniqueDir::Of(UniqueFd(fd));
    ASSERT_TRUE(dir.valid());
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) names.emplace_back(entry->d_name);
    EXPECT_NE(std::find(names.begin(), names.end(), "."), names.end());
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(UniqueDirTest, AFileIsNoDirectoryAndItsDescriptorIsClosed) {
  const int fd = OpenDevNull();
  const UniqueDir dir = UniqueDir::Of(UniqueFd(fd));
  EXPECT_FALSE(dir.valid());
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_FALSE(UniqueDir::Of(UniqueFd()).valid());
}

}  // namespace
}  // namespace kelvor::base
