#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

namespace kelvor::test_support {

// What the program's standard input is: the terminal, as usual, or not.
enum class StandardInput { kTerminal, kClosed, kDevNull };

// What the program's standard output is: the terminal, as usual, a file, or a pipe whose
// reader has gone (a write fails with EPIPE and raises SIGPIPE).
enum class StandardOutput { kTerminal, kFile, kClosedPipe };

struct PtyOptions {
  std::string binary = KELVOR_BINARY;
  // The program's arguments after its name.
  std::vector<std::string> arguments;
  std::string term = "xterm-256color";
  // LANG and LC_ALL of the child.
  std::string locale = "C.UTF-8";
  int rows = 25;
  int columns = 80;
  // The pseudo-terminal says 0x0, as one whose client never gave a size (telnet without
  // NAWS); the emulator keeps rows x columns.
  bool size_untold = false;
  // More NAME=value entries for the child's otherwise minimal environment.
  std::vector<std::string> extra_environment;
  // The child's current directory; empty: the parent's.
  std::string working_directory;
  StandardInput standard_input = StandardInput::kTerminal;
  StandardOutput standard_output = StandardOutput::kTerminal;
  std::string standard_output_file;  // StandardOutput::kFile: created or emptied
  // Not empty: the standard error goes to this file (created or emptied), not the terminal.
  std::string standard_error_file;
  // O_NONBLOCK on the terminal's file description, the one the standard streams share, as
  // another program may have left it.
  bool nonblocking_terminal = false;
};

// A poll(2) the program sleeps in: its descriptors and its timeout.
struct PollWait {
  std::vector<pollfd> fds;
  std::optional<std::chrono::milliseconds> timeout;  // nullopt: none
};

// How a child process ended.
struct ExitStatus {
  bool exited = false;  // true: exit code; false: killed by signal
  int code = 0;
  int signal = 0;
  bool operator==(const ExitStatus&) const = default;
};
std::string Describe(const ExitStatus& status);

// A program running on a fresh pseudo-terminal as its controlling terminal. The parent keeps
// the slave open too, so the terminal's modes can be read while the program runs and after
// it ends. All waiting is poll(2) with a bound.
class PtySession {
 public:
  using OutputSink = std::function<void(std::string_view)>;

  // Every byte the program writes goes to the sink (an emulator), in order.
  PtySession(PtyOptions options, OutputSink sink);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Bytes as the terminal sends them to the program (keys).
  void SendKeys(std::string_view bytes);
  // A new window size; the kernel sends the program SIGWINCH.
  void Resize(int rows, int columns);
  // Closes the master side: the program's terminal hangs up (SIGHUP, then EIO).
  void Hangup();

  // The terminal takes none of the program's output until ResumeOutput, as when its reader
  // stops reading (a frozen link): the program's writes wait, or fail with EAGAIN.
  void StopOutput();
  void ResumeOutput();

  // Reads the program's output into the sink until done() holds or the timeout passes;
  // done() is checked first and after every read. Returns whether it held.
  bool ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // The same, done() checked every few milliseconds as well: for a condition no output
  // announces.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Reads what has come, without waiting: for a caller that waits on many sessions at once
  // in poll(2) on their output_descriptor()s.
  void ReadAvailable() { PumpOnce(std::chrono::milliseconds(0)); }
  int output_descriptor() const { return master_fd_; }
  bool ended() const { return exit_status_.has_value(); }
  // Keeps reading the output until the program ends; nullopt if it has not within the
  // timeout.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout);
  // Sends a signal to the program.
  void Signal(int signal_number);
  // Sends a signal to the terminal's foreground process group, as the terminal itself does
  // for Ctrl-Z: the program, or the job a job-control parent has put in the foreground.
  void SignalForeground(int signal_number);
  // The descriptor the program sleeps on until it takes bytes: in poll(2) for POLLOUT, or in
  // a write(2) that blocks. nullopt while it waits for no such thing.
  std::optional<int> WaitingToWriteTo() const;
  // The poll(2) the program sleeps in; nullopt while it is in no poll.
  std::optional<PollWait> Polling() const;

  // The terminal's modes as they were before the program started, and as they are now;
  // nullopt once the terminal has hung up.
  const termios& ModesAtStart() const { return modes_at_start_; }
  std::optional<termios> CurrentModes() const;

  // The program's process id.
  pid_t pid() const { return pid_; }
  // The resources the program used (wait4), once it has ended and been reaped.
  const std::optional<rusage>& usage() const { return usage_; }
  // Everything the program wrote so far.
  const std::string& output() const { return output_; }
  std::size_t bytes_received() const { return output_.size(); }
  // Bells (0x07 bytes) in the output so far.
  int bells() const;

 private:
  // Reads what is there; waits up to timeout for something to come (or the end).
  void PumpOnce(std::chrono::milliseconds timeout);
  void Reap(int wait_flags);

  OutputSink sink_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int pid_fd_ = -1;
  pid_t pid_ = -1;
  termios modes_at_start_{};
  std::optional<ExitStatus> exit_status_;
  std::optional<rusage> usage_;
  std::string output_;
};

}  // namespace kelvor::test_support
