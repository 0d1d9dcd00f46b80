#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kelvor::test_support {

// The system log of the programs a test starts, on a socket of the test's own. syslog(3)
// always writes to /dev/log, so a program is started in a private mount namespace
// (unshare(1)) whose /dev holds the machine's devices and, as `log`, this socket: what it
// logs reaches the test, and nothing reaches the machine's log or is seen outside.
class PrivateSyslog {
 public:
  // Binds the socket (throws std::runtime_error when it cannot).
  PrivateSyslog();
  ~PrivateSyslog();
  PrivateSyslog(const PrivateSyslog&) = delete;
  PrivateSyslog& operator=(const PrivateSyslog&) = delete;

  // Why programs cannot be given a log of their own here (no private mount namespace, no
  // mounting in one), or "" when they can.
  static std::string Unavailable();

  // The command that runs command (its program's full path first) with this log as its
  // /dev/log; a server run so hands it to every program it starts.
  std::vector<std::string> Around(const std::vector<std::string>& command) const;

  // The messages logged so far, each without its priority, time and tag ("kelvor[12]: ").
  std::vector<std::string> Messages();
  // Waits (bounded) until a message holds text; that message, or "" when none came.
  std::string WaitForMessage(const std::string& text,
                             std::chrono::milliseconds bound = std::chrono::seconds(10));

 private:
  void Drain();

  std::string directory_;
  std::string socket_path_;
  int socket_ = -1;
  std::vector<std::string> messages_;
};

}  // namespace kelvor::test_support
