#include "support/temp_directory.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvor::test_support {
namespace {

std::string MakeTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

TempDirectory::TempDirectory() : path_(MakeTempDirectory()) {}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::map<std::string, std::string> TempDirectory::Entries() const {
  return test_support::Entries(path_);
}

EnteredDirectory::EnteredDirectory(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

EnteredDirectory::~EnteredDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::map<std::string, std::string> Entries(const std::string& directory) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    std::string& described = entries[entry.path().filename().string()];
    switch (entry.symlink_status().type()) {
      case fs::file_type::regular:
        described = ReadFileBytes(entry.path().string());
        break;
      case fs::file_type::directory:
        described = "<directory>";
        break;
      case fs::file_type::fifo:
        described = "<fifo>";
        break;
      case fs::file_type::symlink:
        described = "<symlink to " + fs::read_symlink(entry.path()).string() + ">";
        break;
      default:
        described = "<other>";
        break;
    }
  }
  return entries;
}

}  // namespace kelvor::test_support
