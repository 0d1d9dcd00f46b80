// Builds a network profile folder into the program: reads and checks the profile, then
// writes the C++ source that defines the program's BuiltInProfile(), and a make-style
// dependency file naming what it read.
//
//   kelvor_profile_compiler PROFILE_FOLDER OUTPUT.cpp [OUTPUT.d]
//
// Every fault of a profile the program cannot be built with gives a message naming its file
// and line (at most 50 of them), and status 1; nothing is written then. Warnings and notes
// (a .NA file read as code page 437, a profile without an echo list) do not stop the build.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "devices/new_file.h"
#include "profile/profile_error.h"
#include "profile/profile_reader.h"
#include "profile/profile_source.h"

namespace {

namespace fs = std::filesystem;

// A path as a make rule writes it: blanks, '#' and '$' escaped.
std::string DependencyPath(const fs::path& path) {
  std::string out;
  for (const char c : path.string()) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// Writes the file as the program writes its own (devices/new_file.h): a new file that takes
// the name only once it is whole and synced, so an interrupted build leaves no half a file.
void WriteFile(const fs::path& path, std::string_view text) {
  const auto cannot = [&path](const std::string& why) {
    return std::runtime_error("cannot write " + path.string() + ": " + why);
  };
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const kelvor::base::UniqueFd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) throw cannot(std::strerror(errno));
  kelvor::devices::NewFile file;
  auto failure = file.Create(directory.get(), path.filename().string(),
                             kelvor::devices::NewFiles::kUnnamedWhereAllowed);
  while (!failure && !text.empty()) {
    const ssize_t wrote = write(file.fd(), text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw cannot(wrote < 0 ? std::strerror(errno) : "nothing written");
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (!failure) failure = file.PutInPlace();
  if (failure) throw cannot(failure->cause);
}

// The build's messages about the profile, as compilers write them.
void Report(const std::vector<kelvor::profile::Diagnostic>& diagnostics) {
  constexpr std::size_t kMostErrors = 50;  // enough to work through, short of a flood
  for (const std::string& line : kelvor::profile::ReportLines(diagnostics, kMostErrors)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s PROFILE_FOLDER OUTPUT.cpp [OUTPUT.d]\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path source = argv[2];
  try {
    const kelvor::profile::ProfileFolder read = kelvor::profile::ReadProfileFolder(folder);
    Report(read.remarks);
    if (argc == 4) {
      // The folder too: a .NA file added or taken away changes which one is read.
      std::string rule = DependencyPath(source) + ":";
      for (const fs::path& file : read.files_read) rule += " " + DependencyPath(file);
      WriteFile(argv[3], rule + " " + DependencyPath(folder) + "\n");
    }
    WriteFile(source, kelvor::profile::ProfileSource(read.profile));
    return 0;
  } catch (const kelvor::profile::ProfileError& error) {
    Report(error.found());
    std::fprintf(stderr, "The network profile in %s cannot be built into the program.\n",
                 folder.string().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
  }
  std::error_code ignored;
  fs::remove(source, ignored);  // a stale program must not be built from an old profile
  return 1;
}
