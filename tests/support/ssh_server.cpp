#include "support/ssh_server.h"

#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/command_run.h"
#include "support/cups_server.h"
#include "support/loopback_socket.h"
#include "support/online_service_files.h"
#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kSshKeygen[] = "/usr/bin/ssh-keygen";
// Where sshd run by root takes its unprivileged child; the system's service makes it.
constexpr char kPrivilegeSeparationDirectory[] = "/run/sshd";
constexpr int kPortTries = 10;

std::string MakeTempDirectory() {
  std::string pattern = "/tmp/kelvor-sshd-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void MakeKey(const std::string& path) {
  const CommandResult made =
      RunCommand(kSshKeygen, {"-q", "-t", "ed25519", "-N", "", "-C", "kelvor-test", "-f", path});
  if (made.status != ExitStatus{.exited = true, .code = 0}) {
    throw std::runtime_error("ssh-keygen failed (is openssh-client installed?): " +
                             made.standard_error);
  }
}

std::string CurrentAccount() {
  const passwd* entry = getpwuid(geteuid());
  if (entry == nullptr) throw std::runtime_error("the tests' account has no passwd entry");
  return entry->pw_name;
}

}  // namespace

std::string SshTerminalsUnavailable() {
  if (geteuid() == 0) return "";
  const group* tty = getgrnam("tty");
  int master = -1;
  int slave = -1;
  if (tty == nullptr || openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return "no tty group or no pseudo-terminal";
  }
  struct stat terminal {};
  const bool ttys = fstat(slave, &terminal) == 0 && terminal.st_gid == tty->gr_gid;
  close(master);
  close(slave);
  return ttys ? ""
              : "new pseudo-terminals are not the tty group's (/dev/pts is mounted without "
                "gid=5), and sshd run by a user other than root cannot make them so";
}

SshServer::SshServer(Options options)
    : options_(std::move(options)), directory_(MakeTempDirectory()), account_(CurrentAccount()) {
  if (geteuid() == 0) mkdir(kPrivilegeSeparationDirectory, 0755);
  MakeKey(directory_ + "/host_key");
  MakeKey(directory_ + "/caller_key");
  std::filesystem::copy_file(directory_ + "/caller_key.pub", directory_ + "/authorized_keys");
  std::string snippet =
      SshdSnippet({.program = options_.program, .intake = options_.intake, .account = account_});
  std::filesystem::create_directory(directory_ + "/sshd_config.d");
  std::ofstream(directory_ + "/sshd_config.d/kelvor.conf") << snippet;
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    close(BoundLoopbackSocket(port_));
    const std::string config = directory_ + "/sshd_config";
    // Laid out as Debian's own sshd_config: the snippets first, then the machine's lines that
    // reach callers (X11 forwarding on, the locale's variables taken, sftp); then the test's.
    std::ofstream(config) << "Include " << directory_ << "/sshd_config.d/*.conf\n"
                          << "KbdInteractiveAuthentication no\n"
                          << "X11Forwarding yes\nPrintMotd no\nAcceptEnv LANG LC_*\n"
                          << "Subsystem sftp /usr/lib/openssh/sftp-server\n"
                          << "ListenAddress 127.0.0.1:" << port_ << "\n"
                          << "HostKey " << directory_ << "/host_key\n"
                          << "PidFile " << directory_ << "/sshd.pid\n"
                          << "AuthorizedKeysFile " << directory_ << "/authorized_keys\n"
                          << "AuthenticationMethods publickey\n"
                          << "StrictModes no\nUsePAM no\nLogLevel VERBOSE\n";
    std::ofstream(directory_ + "/known_hosts")
        << "[127.0.0.1]:" << port_ << " " << ReadFileBytes(directory_ + "/host_key.pub");
    // -D: in the foreground, -e: its log on the standard error.
    std::vector<std::string> command = {kSshd, "-D", "-e", "-f", config};
    if (options_.syslog != nullptr) command = options_.syslog->Around(command);
    process_.emplace(command, directory_ + "/sshd.log", options_.environment, directory_);
    const std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port_);
    bool ended = false;
    const bool said = WaitFor([&] {
      ended = !process_->Running();
      // Listening, and its pid file written: the folder as it stays while sshd runs.
      return ended || (process_->Log().find(listening) != std::string::npos &&
                       std::filesystem::exists(directory_ + "/sshd.pid"));
    });
    if (said && !ended) return;
    process_->Stop();
  }
  const std::string log = Log();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
  throw std::runtime_error("sshd did not start listening; its log:\n" + log);
}

SshServer::~SshServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void SshServer::Stop() {
  if (process_) process_->Stop();
}

std::string SshServer::Log() const {
  return process_ ? process_->Log() : "";
}

PtyOptions SshServer::Caller(const std::string& term, int rows, int columns,
                             const std::vector<std::string>& command) const {
  PtyOptions options;
  options.binary = kSshClient;
  // -F /dev/null: none of the machine's client settings (SendEnv among them).
  options.arguments = {"-F", "/dev/null",
                       "-i", directory_ + "/caller_key",
                       "-o", "IdentitiesOnly=yes",
                       "-o", "UserKnownHostsFile=" + directory_ + "/known_hosts",
                       "-o", "StrictHostKeyChecking=yes",
                       "-o", "BatchMode=yes",
                       "-o", "LogLevel=ERROR",
                       "-p", std::to_string(port_),
                       "-t", account_ + "@127.0.0.1"};
  options.arguments.insert(options.arguments.end(), command.begin(), command.end());
  options.term = term;
  options.rows = rows;
  options.columns = columns;
  return options;
}

}  // namespace kelvor::test_support
