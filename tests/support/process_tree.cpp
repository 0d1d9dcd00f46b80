#include "support/process_tree.h"

#include <filesystem>
#include <map>
#include <sstream>

#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

// The parent of each running process, from /proc/PID/stat (its fourth field, after the name in
// parentheses, which may itself hold blanks and parentheses).
std::map<pid_t, pid_t> ParentsOfAll() {
  std::map<pid_t, pid_t> parents;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFileBytes(entry.path().string() + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream rest(stat.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent) parents[std::stoi(name)] = parent;
  }
  return parents;
}

}  // namespace

std::vector<pid_t> DescendantsRunning(pid_t ancestor, const std::string& path) {
  const std::map<pid_t, pid_t> parents = ParentsOfAll();
  std::error_code error;
  const std::string wanted = path.empty() ? "" : fs::weakly_canonical(path, error).string();
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : parents) {
    bool below = false;
    for (pid_t up = parent; up > 1 && !below;) {
      below = up == ancestor;
      const auto next = parents.find(up);
      up = next == parents.end() ? 0 : next->second;
    }
    if (below && (wanted.empty() || ProgramOf(pid) == wanted)) found.push_back(pid);
  }
  return found;
}

std::string ProgramOf(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code error;
  const fs::path program = fs::read_symlink(process + "/exe", error);
  if (!program.filename().string().starts_with("qemu-")) return program.string();
  // A program of another architecture, run by qemu-user (a cross build's tests): the
  // emulator's first argument is the program, as binfmt_misc or the test's command gave it.
  const std::string arguments = ReadFileBytes(process + "/cmdline");
  const std::size_t start = arguments.find('\0');
  if (start == std::string::npos) return program.string();
  fs::path emulated = arguments.substr(start + 1, arguments.find('\0', start + 1) - start - 1);
  if (emulated.is_relative()) emulated = fs::read_symlink(process + "/cwd", error) / emulated;
  return fs::weakly_canonical(emulated, error).string();
}

std::vector<std::string> EnvironmentOf(pid_t pid) {
  const std::string bytes = ReadFileBytes("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  std::istringstream in(bytes);
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  return entries;
}

}  // namespace kelvor::test_support
