#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kelvor::test_support {

// A server program a test starts (a web terminal, a browser's driver): in a process group of
// its own, so that stopping it ends whatever it started too; standard input from /dev/null,
// both output streams appended to a log file.
class SpawnedProcess {
 public:
  // arguments[0] is the program's full path. Throws std::runtime_error when it cannot start.
  SpawnedProcess(std::vector<std::string> arguments, std::string log_path);
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  // Whether it still runs; reaps it once it has ended.
  bool Running();
  // SIGTERM to the group, SIGKILL after a bounded wait.
  void Stop();
  std::string Log() const;

 private:
  std::string log_path_;
  pid_t pid_ = -1;
};

// The full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace kelvor::test_support
