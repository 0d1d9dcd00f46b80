#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/private_syslog.h"
#include "support/pty_session.h"
#include "support/spawned_process.h"

namespace kelvor::test_support {

// The package's telnet service on a free 127.0.0.1 port: systemd-socket-activate accepting
// each connection as the socket unit does (Accept=yes) and starting, inetd-style, the
// service's command for it (inetutils' telnetd running the program in place of login), with
// TCP_NODELAY on the connection where the unit says NoDelay=yes. Its log and the socket
// activator's notes go to a temporary directory of its own.
class TelnetServer {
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
  explicit TelnetServer(Options options);
  ~TelnetServer();
  TelnetServer(const TelnetServer&) = delete;
  TelnetServer& operator=(const TelnetServer&) = delete;

  int port() const { return port_; }
  // The server's own folder, its current directory: its configuration and log, nothing a
  // caller writes.
  const std::string& folder() const { return directory_; }
  // What the units gave, as the server runs it.
  const std::vector<std::string>& command() const { return command_; }
  // A real telnet client (inetutils') calling the server, for a pty: TERM and the window
  // size are what it hands over.
  PtyOptions Caller(const std::string& term = "xterm-256color", int rows = 25,
                    int columns = 80) const;
  // The server's process, beneath which its callers' processes run.
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  std::string Log() const;
  void Stop();

 private:
  Options options_;
  std::string directory_;
  std::vector<std::string> command_;
  int port_ = 0;
  std::optional<SpawnedProcess> process_;
};

inline constexpr char kTelnetClient[] = "/usr/bin/inetutils-telnet";

}  // namespace kelvor::test_support
