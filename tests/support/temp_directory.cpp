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
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    const std::string name = entry.path().filename().string();
    entries[name] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "<not a file>";
  }
  return entries;
}

TempCurrentDirectory::TempCurrentDirectory() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(directory_.path());
}

// Leaves the directory before the member's destructor removes it.
TempCurrentDirectory::~TempCurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace kelvor::test_support
