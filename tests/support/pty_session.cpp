#include "support/pty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace kelvor::test_support {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

winsize WindowSize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

std::chrono::milliseconds Remaining(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

std::string Describe(const ExitStatus& status) {
  if (status.exited) return "exit status " + std::to_string(status.code);
  const char* name = strsignal(status.signal);
  return "signal " + std::to_string(status.signal) + " (" + (name ? name : "?") + ")";
}

PtySession::PtySession(PtyOptions options, OutputSink sink) : sink_(std::move(sink)) {
  winsize size = WindowSize(options.rows, options.columns);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) Fail("openpty");
  // A fresh pty starts in the kernel's cooked modes; that is the "before" the program
  // must put back.
  if (tcgetattr(slave_fd_, &modes_at_start_) != 0) Fail("tcgetattr");
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is built before fork: after it, only async-signal-safe calls.
  std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin",     "HOME=/nonexistent",        "TERM=" + options.term,
      "LANG=" + options.locale, "LC_ALL=" + options.locale,
  };
  environment.insert(environment.end(), options.extra_environment.begin(),
                     options.extra_environment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {options.binary.data()};
  for (std::string& argument : options.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const char* working_directory =
      options.working_directory.empty() ? nullptr : options.working_directory.c_str();
  const StandardInput standard_input = options.standard_input;

  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // The slave becomes the controlling terminal and the standard streams.
    if (login_tty(slave_fd_) != 0) _exit(126);
    if (working_directory != nullptr && chdir(working_directory) != 0) _exit(126);
    if (standard_input != StandardInput::Terminal) close(STDIN_FILENO);
    if (standard_input == StandardInput::DevNull && open("/dev/null", O_RDONLY) != STDIN_FILENO) {
      _exit(126);
    }
    close_range(3, ~0U, 0);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Through syscall(2): this C library's <sys/pidfd.h> lacks C linkage for C++.
  pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pid_fd_ < 0) Fail("pidfd_open");
}

PtySession::~PtySession() {
  if (!exit_status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (pid_fd_ >= 0) close(pid_fd_);
  if (master_fd_ >= 0) close(master_fd_);
  if (slave_fd_ >= 0) close(slave_fd_);
}

void PtySession::SendKeys(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      // The program is not reading: let its output drain so it can get back to reading.
      PumpOnce(std::chrono::milliseconds(100));
      continue;
    }
    if (written <= 0) Fail("write to the pty");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtySession::Resize(int rows, int columns) {
  const winsize size = WindowSize(rows, columns);
  if (ioctl(master_fd_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

void PtySession::Hangup() {
  if (master_fd_ < 0) return;
  close(master_fd_);
  master_fd_ = -1;
}

void PtySession::Signal(int signal_number) {
  if (!exit_status_) kill(pid_, signal_number);
}

std::optional<termios> PtySession::CurrentModes() const {
  termios modes{};
  if (tcgetattr(slave_fd_, &modes) != 0) return std::nullopt;
  return modes;
}

int PtySession::bells() const {
  return static_cast<int>(std::count(output_.begin(), output_.end(), '\a'));
}

void PtySession::Reap(int wait_flags) {
  if (exit_status_) return;
  int status = 0;
  rusage usage{};
  pid_t reaped;
  do {
    reaped = wait4(pid_, &status, wait_flags, &usage);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid_) return;
  usage_ = usage;
  ExitStatus result;
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : 0;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exit_status_ = result;
}

void PtySession::PumpOnce(std::chrono::milliseconds timeout) {
  pollfd fds[2];
  nfds_t count = 0;
  if (master_fd_ >= 0) fds[count++] = {master_fd_, POLLIN, 0};
  const bool watch_exit = !exit_status_;
  if (watch_exit) fds[count++] = {pid_fd_, POLLIN, 0};
  if (count == 0) return;
  const int ready = poll(fds, count, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  if (master_fd_ >= 0 && fds[0].revents != 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(master_fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // EAGAIN: drained for now
      const std::string_view bytes(buffer, static_cast<std::size_t>(got));
      output_ += bytes;
      if (sink_) sink_(bytes);
    }
  }
  if (watch_exit && fds[count - 1].revents != 0) Reap(WNOHANG);
}

bool PtySession::ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const std::chrono::milliseconds left = Remaining(deadline);
    if (left.count() == 0) return false;
    if (master_fd_ < 0 && exit_status_) return false;  // nothing more can come
    PumpOnce(left);
  }
}

std::optional<ExitStatus> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  ReadUntil([this] { return exit_status_.has_value(); }, timeout);
  return exit_status_;
}

}  // namespace kelvor::test_support
