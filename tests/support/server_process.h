#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelvor::test_support {

// A server the tests start: a program that accepts callers on a loopback port and runs one
// program per connection (binkd, telnetd under socket activation, sshd, a web terminal). Its
// standard input is /dev/null, its standard output and error go to a log file; it is ended
// with SIGTERM (SIGKILL after a bound) at the latest when the object goes.
class ServerProcess {
 public:
  struct Options {
    std::vector<std::string> arguments;  // the program first, by its full path
    std::string log_path;
    std::string working_directory;  // empty: the test's
    // NAME=value entries added to the test's own environment.
    std::vector<std::string> extra_environment;
  };

  // Starts the program; throws std::runtime_error when it cannot be started.
  explicit ServerProcess(Options options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits (bounded) until the log holds text; false once the server has ended without it.
  bool WaitForLog(const std::string& text,
                  std::chrono::milliseconds bound = std::chrono::seconds(10));
  bool Running();
  std::string Log() const;
  pid_t pid() const { return pid_; }
  // Ends the server (bounded); what it started for its callers is its own to end.
  void Stop();

 private:
  Options options_;
  pid_t pid_ = -1;
};

// The processes below ancestor (its children, theirs, ...) that run the program at path;
// every one of them for an empty path.
std::vector<pid_t> DescendantsRunning(pid_t ancestor, const std::string& path);

// The environment of a running process, one NAME=value entry each; empty when it cannot be
// read.
std::vector<std::string> EnvironmentOf(pid_t pid);

}  // namespace kelvor::test_support
