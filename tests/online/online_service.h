#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/typed_keys.h"
#include "support/process_tree.h"
#include "support/pty_session.h"
#include "support/ssh_server.h"
#include "support/telnet_server.h"

// The two ways callers reach the program, for tests that hold for both.
namespace kelvor::test_support {

enum class Transport { kTelnet, kSsh };

inline std::ostream& operator<<(std::ostream& out, Transport transport) {
  return out << (transport == Transport::kTelnet ? "Telnet" : "Ssh");
}

// How long a caller may wait for the first screen: the server, the connection (an SSH key
// exchange) and the program's start, on a machine busy with other tests.
inline constexpr std::chrono::milliseconds kFirstScreenBound{20000};

// A variable in the coordinator's environment, where the server runs: no caller may see it.
inline constexpr char kCoordinatorSecret[] = "KELVOR_COORDINATOR_SECRET=the coordinator's own";

// Why the transport's server cannot serve callers here, or "" when it can.
inline std::string NotServedHere(Transport transport) {
  return transport == Transport::kSsh ? SshTerminalsUnavailable() : "";
}

// The package's configuration for a transport, served on 127.0.0.1 into an intake folder.
class OnlineService {
 public:
  // syslog: where the server's programs log, when not the machine's log.
  OnlineService(Transport transport, const std::string& intake,
                const PrivateSyslog* syslog = nullptr)
      : transport_(transport) {
    if (transport == Transport::kTelnet) {
      TelnetServer::Options options;
      options.intake = intake;
      options.environment = {kCoordinatorSecret};
      options.syslog = syslog;
      telnet_ = std::make_unique<TelnetServer>(options);
    } else {
      SshServer::Options options;
      options.intake = intake;
      options.environment = {kCoordinatorSecret};
      options.syslog = syslog;
      ssh_ = std::make_unique<SshServer>(options);
    }
  }

  PtyOptions Caller(const std::string& term = "xterm-256color", int rows = 25,
                    int columns = 80) const {
    return telnet_ ? telnet_->Caller(term, rows, columns) : ssh_->Caller(term, rows, columns);
  }
  pid_t pid() const { return telnet_ ? telnet_->pid() : ssh_->pid(); }
  std::string Log() const { return telnet_ ? telnet_->Log() : ssh_->Log(); }
  const std::string& folder() const { return telnet_ ? telnet_->folder() : ssh_->folder(); }
  // The server's own programs, which run a process per caller beside the program: OpenSSH
  // from 9.8 on runs each session in sshd-session, and its authentication in sshd-auth.
  bool IsServerProgram(const std::string& program) const {
    if (transport_ == Transport::kTelnet) return program == "/usr/sbin/telnetd";
    return program == "/usr/sbin/sshd" || program == "/usr/lib/openssh/sshd-session" ||
           program == "/usr/lib/openssh/sshd-auth";
  }

  // The processes running beneath the server, by program: what callers got to run.
  std::multiset<std::string> ProgramsBeneath() {
    std::multiset<std::string> programs;
    for (const pid_t process : DescendantsRunning(pid(), "")) programs.insert(ProgramOf(process));
    return programs;
  }

 private:
  Transport transport_;
  std::unique_ptr<TelnetServer> telnet_;
  std::unique_ptr<SshServer> ssh_;
};

// The form's keys for these values, from Enter on Begin to the confirmation.
inline TypedKeys Form(const std::vector<std::string>& values) {
  TypedKeys form = TypedKeys::Named("Enter");
  for (const std::string& value : values) {
    form = form + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  return form;
}

}  // namespace kelvor::test_support
