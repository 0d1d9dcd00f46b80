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
  std::map<std::string, std::string> Entries() const;

 private:
  std::string path_;
};

// The current directory moved to a path for the object's life, put back after.
class EnteredDirectory {
 public:
  explicit EnteredDirectory(const std::string& path);
  ~EnteredDirectory();
  EnteredDirectory(const EnteredDirectory&) = delete;
  EnteredDirectory& operator=(const EnteredDirectory&) = delete;

 private:
  std::string previous_;
};

// A fresh directory that is the current directory for the object's life; removed after.
class TempCurrentDirectory {
 public:
  const std::string& path() const { return directory_.path(); }
  std::map<std::string, std::string> Entries() const { return directory_.Entries(); }

 private:
  TempDirectory directory_;
  EnteredDirectory inside_{directory_.path()};  // left before the directory is removed
};

// The bytes of a file, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Every entry of a directory by name: a regular file with its bytes, anything else with its
// kind ("<directory>", "<fifo>", "<symlink to TARGET>", "<other>"); a link is not followed.
std::map<std::string, std::string> Entries(const std::string& directory);

}  // namespace kelvor::test_support
