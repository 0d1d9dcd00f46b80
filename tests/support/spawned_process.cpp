#include "support/spawned_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/cups_server.h"
#include "support/temp_directory.h"

extern char** environ;

namespace kelvor::test_support {

SpawnedProcess::SpawnedProcess(std::vector<std::string> arguments, std::string log_path,
                               const std::vector<std::string>& extra_environment,
                               const std::string& working_directory)
    : log_path_(std::move(log_path)) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment(extra_environment);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path_.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (!working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments[0] +
                             " (scripts/install-deps.sh --test installs it)");
  }
}

SpawnedProcess::~SpawnedProcess() {
  Stop();
}

bool SpawnedProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  kill(-pid_, SIGKILL);  // what it started, should any of it outlive it
  pid_ = -1;
  return false;
}

void SpawnedProcess::Stop() {
  if (pid_ < 0) return;
  kill(-pid_, SIGTERM);
  if (!WaitFor([this] { return !Running(); }, std::chrono::seconds(5))) {
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::string SpawnedProcess::Log() const {
  return ReadFileBytes(log_path_);
}

bool SpawnedProcess::Says(const std::string& line, std::chrono::milliseconds bound) {
  bool ended = false;
  const bool said = WaitFor(
      [&] {
        ended = !Running();
        return ended || Log().find(line) != std::string::npos;
      },
      bound);
  return said && !ended;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace kelvor::test_support
