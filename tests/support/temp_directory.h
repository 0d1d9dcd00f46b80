#pragma once

#include <map>
#include <string>

namespace kelvor::test_support {

// A fresh directory, removed with everything in it at the end of the object's life.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Every entry's name with its content (directories and other kinds as "<not a file>").
  std::map<std::string, std::string> Entries() const;

 private:
  std::string path_;
};

// A fresh directory that is the current directory for the object's life; removed after.
class TempCurrentDirectory {
 public:
  TempCurrentDirectory();
  ~TempCurrentDirectory();
  TempCurrentDirectory(const TempCurrentDirectory&) = delete;
  TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

  const std::string& path() const { return directory_.path(); }
  std::map<std::string, std::string> Entries() const { return directory_.Entries(); }

 private:
  std::string previous_;  // made first, so it is put back after the directory is gone
  TempDirectory directory_;
};

// The bytes of a file, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace kelvor::test_support
