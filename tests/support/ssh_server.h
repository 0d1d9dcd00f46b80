#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/private_syslog.h"
#include "support/pty_session.h"
#include "support/spawned_process.h"

namespace kelvor::test_support {

// OpenSSH's sshd on a free 127.0.0.1 port with the package's sshd_config snippet for the
// account the tests run as: a host key, a caller's key, the configuration and the log of its
// own in a fresh temporary directory. The configuration is laid out as Debian's: the snippet
// included first (sshd_config.d/), then Debian's lines that reach callers, then the test's
// (where to listen, the keys, no PAM, no ownership checks of a temporary folder).
class SshServer {
 public:
  struct Options {
    std::string program = KELVOR_BINARY;
    std::string intake;  // the applications' folder
    // NAME=value entries the server's environment has beside the tests' own: the
    // coordinator's, which no caller may see.
    std::vector<std::string> environment;
    // Where the server and the programs it starts log, when not the machine's log.
    const PrivateSyslog* syslog = nullptr;
  };

  // Starts listening (bounded); throws std::runtime_error with the log when it cannot.
  explicit SshServer(Options options);
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  int port() const { return port_; }
  // The server's own folder, its current directory: its configuration and log, nothing a
  // caller writes.
  const std::string& folder() const { return directory_; }
  // The account callers log in as: the one the tests run as.
  const std::string& account() const { return account_; }
  // A real ssh client (OpenSSH's) calling the server with the caller's key, the server's host
  // key known to it, for a pty; command: what the caller asks to run in place of a shell.
  PtyOptions Caller(const std::string& term = "xterm-256color", int rows = 25, int columns = 80,
                    const std::vector<std::string>& command = {}) const;
  // The server's process, beneath which its callers' processes run.
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  std::string Log() const;
  void Stop();

 private:
  Options options_;
  std::string directory_;
  std::string account_;
  int port_ = 0;
  std::optional<SpawnedProcess> process_;
};

inline constexpr char kSshClient[] = "/usr/bin/ssh";

// Why sshd cannot give callers a terminal here, or "" when it can. sshd run by a user other
// than root cannot hand a pseudo-terminal to the tty group itself, so it needs new ones to be
// that group's already (/dev/pts mounted with gid=5, as Debian mounts it; some containers do
// not).
std::string SshTerminalsUnavailable();

}  // namespace kelvor::test_support
