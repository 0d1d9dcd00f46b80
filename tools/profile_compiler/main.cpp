// Builds a network profile folder into the program: reads and checks the profile, then
// writes the C++ source that defines the program's BuiltInProfile(), and a make-style
// dependency file naming what it read.
//
//   kelvor_profile_compiler PROFILE_FOLDER OUTPUT.cpp [OUTPUT.d]
//
// Every fault of a profile the program cannot be built with gives a message naming its file
// and line (at most 50 of them), and status 1; nothing is written then. Warnings and notes
// (a .NA file read as code page 437, a profile without an echo list) do not stop the build.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

// Writes beside the target, then renames: an interrupted build leaves no half a file.
void WriteFile(const fs::path& path, std::string_view text) {
  const fs::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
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
