#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelvor::test_support {

// A server program a test starts (a web terminal, a browser's driver): in a process group of
// its own, so that stopping it ends whatever it started too; standard input from /dev/null,
// both output streams appended to a log file.
class SpawnedProcess {
 public:
  // arguments[0] is the program's full path; its environment is the test's with the
  // NAME=value entries of extra_environment added, its current directory the test's unless
  // one is named. Throws std::runtime_error when it cannot start.
  SpawnedProcess(std::vector<std::string> arguments, std::string log_path,
                 const std::vector<std::string>& extra_environment = {},
                 const std::string& working_directory = "");
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  // Whether it still runs; reaps it once it has ended.
  bool Running();
  // SIGTERM to the group, SIGKILL after a bounded wait.
  void Stop();
  std::string Log() const;
  // Waits (bounded) until its log holds the line (a server saying it listens); false once it
  // has ended, or when the bound passed first.
  bool Says(const std::string& line, std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Its process id while it runs (-1 once it has ended and been reaped).
  pid_t pid() const { return pid_; }

 private:
  std::string log_path_;
  pid_t pid_ = -1;
};

// The full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace kelvor::test_support
