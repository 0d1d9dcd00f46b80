#include "support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/cups_server.h"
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

ServerProcess::ServerProcess(Options options) : options_(std::move(options)) {
  if (options_.arguments.empty()) throw std::invalid_argument("ServerProcess without a program");
  std::vector<char*> argv;
  for (std::string& argument : options_.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), options_.extra_environment.begin(),
                     options_.extra_environment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, options_.log_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!options_.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options_.working_directory.c_str());
  }
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + options_.arguments[0] +
                             " (scripts/install-deps.sh --test installs what the tests run)");
  }
}

ServerProcess::~ServerProcess() {
  Stop();
}

bool ServerProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ >= 0;
}

bool ServerProcess::WaitForLog(const std::string& text, std::chrono::milliseconds bound) {
  bool ended = false;
  const bool found = WaitFor(
      [&] {
        if (Log().find(text) != std::string::npos) return true;
        ended = !Running();
        return ended;
      },
      bound);
  return found && !ended;
}

std::string ServerProcess::Log() const {
  return ReadFileBytes(options_.log_path);
}

void ServerProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

std::vector<pid_t> DescendantsRunning(pid_t ancestor, const std::string& path) {
  const std::map<pid_t, pid_t> parents = ParentsOfAll();
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : parents) {
    bool below = false;
    for (pid_t up = parent; up > 1 && !below;) {
      below = up == ancestor;
      const auto next = parents.find(up);
      up = next == parents.end() ? 0 : next->second;
    }
    if (!below) continue;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (path.empty() || (!error && program == fs::weakly_canonical(path, error))) {
      found.push_back(pid);
    }
  }
  return found;
}

std::vector<std::string> EnvironmentOf(pid_t pid) {
  const std::string bytes = ReadFileBytes("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  std::istringstream in(bytes);
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  return entries;
}

}  // namespace kelvor::test_support
