#pragma once

#include <string>

namespace kelvor::test_support {

// A small tmpfs of our own, in a private mount namespace so that it can never outlive the
// test process or show outside it; a program the test starts afterwards sees it too.
class ScratchTmpfs {
 public:
  // Mounts it on `where` (made if missing) with the mount options ("size=64k").
  ScratchTmpfs(const std::string& where, const std::string& options);
  ~ScratchTmpfs();
  ScratchTmpfs(const ScratchTmpfs&) = delete;
  ScratchTmpfs& operator=(const ScratchTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted (the test is skipped then).
  const std::string& why_not() const { return why_not_; }
  bool MakeReadOnly();

 private:
  std::string where_;
  bool mounted_ = false;
  std::string why_not_;
};

// Writes the file until the file system refuses: nothing more fits afterwards.
void FillDisk(const std::string& filler);

}  // namespace kelvor::test_support
