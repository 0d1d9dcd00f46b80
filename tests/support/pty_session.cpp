#include "support/pty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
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

// What the child does after fork, made before it: its argv, its environment, its streams.
struct ChildPlan {
  std::vector<std::string> environment;
  std::vector<char*> envp;
  std::vector<char*> argv;
  const char* working_directory;
  StandardInput standard_input;
  StandardOutput standard_output;
  const char* standard_output_file;
  const char* standard_error_file;
  bool nonblocking_terminal;

  // options outlives the plan: argv and the file names point into it.
  explicit ChildPlan(PtyOptions& options)
      : environment{"PATH=/usr/bin:/bin", "HOME=/nonexistent", "TERM=" + options.term,
                    "LANG=" + options.locale, "LC_ALL=" + options.locale},
        working_directory(options.working_directory.empty() ? nullptr
                                                            : options.working_directory.c_str()),
        standard_input(options.standard_input),
        standard_output(options.standard_output),
        standard_output_file(options.standard_output_file.c_str()),
        standard_error_file(
            options.standard_error_file.empty() ? nullptr : options.standard_error_file.c_str()),
        nonblocking_terminal(options.nonblocking_terminal) {
    environment.insert(environment.end(), options.extra_environment.begin(),
                       options.extra_environment.end());
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    argv.reserve(options.arguments.size() + 2);
    argv.push_back(options.binary.data());
    for (std::string& argument : options.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
  }
};

// The child's standard streams as the plan has them; false when one cannot be made.
bool SetUpStreams(const ChildPlan& plan) {
  if (plan.standard_input != StandardInput::kTerminal) close(STDIN_FILENO);
  if (plan.standard_input == StandardInput::kDevNull &&
      open("/dev/null", O_RDONLY) != STDIN_FILENO) {
    return false;
  }
  if (plan.standard_output == StandardOutput::kFile) {
    const int file = open(plan.standard_output_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, STDOUT_FILENO) != STDOUT_FILENO) return false;
  }
  if (plan.standard_output == StandardOutput::kClosedPipe) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0 || dup2(pipe_fds[1], STDOUT_FILENO) != STDOUT_FILENO) return false;
    close(pipe_fds[0]);  // the reader is gone before the program starts
  }
  // The standard error is the terminal here, on the description the others share.
  if (plan.nonblocking_terminal &&
      fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
    return false;
  }
  if (plan.standard_error_file != nullptr) {
    const int file = open(plan.standard_error_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, STDERR_FILENO) != STDERR_FILENO) return false;
  }
  return true;
}

// In the child after fork: async-signal-safe calls only, then the program.
[[noreturn]] void RunChild(int slave_fd, const ChildPlan& plan) {
  // The slave becomes the controlling terminal and the standard streams.
  if (login_tty(slave_fd) != 0) _exit(126);
  if (plan.working_directory != nullptr && chdir(plan.working_directory) != 0) _exit(126);
  if (!SetUpStreams(plan)) _exit(126);
  close_range(3, ~0U, 0);
  execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  _exit(127);
}

}  // namespace

std::string Describe(const ExitStatus& status) {
  if (status.exited) return "exit status " + std::to_string(status.code);
  const char* name = strsignal(status.signal);
  return "signal " + std::to_string(status.signal) + " (" + (name ? name : "?") + ")";
}

PtySession::PtySession(PtyOptions options, OutputSink sink) : sink_(std::move(sink)) {
  winsize size = options.size_untold ? WindowSize(0, 0) : WindowSize(options.rows, options.columns);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) Fail("openpty");
  // A fresh pty starts in the kernel's cooked modes; that is the "before" the program
  // must put back.
  if (tcgetattr(slave_fd_, &modes_at_start_) != 0) Fail("tcgetattr");
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is built before fork: after it, only async-signal-safe calls.
  ChildPlan plan(options);
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) RunChild(slave_fd_, plan);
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

void PtySession::StopOutput() {
  if (tcflow(slave_fd_, TCOOFF) != 0) Fail("tcflow TCOOFF");
}

void PtySession::ResumeOutput() {
  if (tcflow(slave_fd_, TCOON) != 0) Fail("tcflow TCOON");
}

void PtySession::Signal(int signal_number) {
  if (!exit_status_) kill(pid_, signal_number);
}

void PtySession::SignalForeground(int signal_number) {
  // The master sees the foreground process group of the terminal it drives.
  const pid_t group = tcgetpgrp(master_fd_);
  if (group <= 0) Fail("tcgetpgrp");
  if (kill(-group, signal_number) != 0) Fail("kill");
}

namespace {

// The system call the program sleeps in and its first arguments; nullopt while it runs.
struct SystemCall {
  long number = -1;
  unsigned long arguments[3] = {};
};

std::optional<SystemCall> CurrentSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  SystemCall call;
  if (!(file >> call.number >> std::hex)) return std::nullopt;  // "running"
  for (unsigned long& argument : call.arguments) {
    if (!(file >> argument)) return std::nullopt;
  }
  return call;
}

// Bytes of the program's memory.
bool ReadMemory(pid_t pid, unsigned long address, void* into, std::size_t size) {
  iovec local{into, size};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the address is the program's, from /proc.
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

}  // namespace

std::optional<int> PtySession::WaitingToWriteTo() const {
  if (exit_status_) return std::nullopt;
  const std::optional<SystemCall> call = CurrentSystemCall(pid_);
  if (!call) return std::nullopt;
  if (call->number == SYS_write || call->number == SYS_writev) {
    return static_cast<int>(call->arguments[0]);
  }
  const std::optional<PollWait> wait = Polling();
  if (!wait) return std::nullopt;
  for (const pollfd& fd : wait->fds) {
    if ((fd.events & POLLOUT) != 0) return fd.fd;
  }
  return std::nullopt;
}

std::optional<PollWait> PtySession::Polling() const {
  if (exit_status_) return std::nullopt;
  const std::optional<SystemCall> call = CurrentSystemCall(pid_);
  if (!call) return std::nullopt;
  const auto [fds_address, count, timeout_argument] = call->arguments;
  constexpr unsigned long kMostDescriptors = 8;
  PollWait wait;
  if (call->number == SYS_ppoll) {
    timespec timeout{};
    if (timeout_argument != 0) {
      if (!ReadMemory(pid_, timeout_argument, &timeout, sizeof timeout)) return std::nullopt;
      wait.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::seconds(timeout.tv_sec) + std::chrono::nanoseconds(timeout.tv_nsec));
    }
#ifdef SYS_poll
  } else if (call->number == SYS_poll) {
    const int timeout = static_cast<int>(timeout_argument);
    if (timeout >= 0) wait.timeout = std::chrono::milliseconds(timeout);
#endif
  } else {
    return std::nullopt;
  }
  if (count > kMostDescriptors) return std::nullopt;
  wait.fds.resize(count);
  if (count > 0 && !ReadMemory(pid_, fds_address, wait.fds.data(), count * sizeof(pollfd))) {
    return std::nullopt;
  }
  // The program may have left the call while its memory was read, and the stack may hold
  // something else by now: what was read counts only if the same call is still waiting.
  const std::optional<SystemCall> still = CurrentSystemCall(pid_);
  if (!still || still->number != call->number ||
      !std::equal(std::begin(still->arguments), std::end(still->arguments),
                  std::begin(call->arguments))) {
    return std::nullopt;
  }
  return wait;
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

bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  constexpr std::chrono::milliseconds kCheckEvery{5};
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const std::chrono::milliseconds left = Remaining(deadline);
    if (left.count() == 0) return false;
    if (master_fd_ < 0 && exit_status_) {
      poll(nullptr, 0, static_cast<int>(std::min(left, kCheckEvery).count()));
    } else {
      PumpOnce(std::min(left, kCheckEvery));
    }
  }
}

std::optional<ExitStatus> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  ReadUntil([this] { return exit_status_.has_value(); }, timeout);
  return exit_status_;
}

}  // namespace kelvor::test_support
