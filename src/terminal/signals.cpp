#include "terminal/signals.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "terminal/reset_bytes.h"
#include "terminal/terminal_unavailable.h"

namespace kelvor::terminal {
namespace {

// What the signal handlers need. Signal handlers can reach nothing else, so this (with the
// count of breaks below) is the one piece of process-wide state: the terminal's modes to put back,
// and the pipe that wakes the waits.
// (bugprone-reserved-identifier: __i0 is clang's own name, the loop of the implicit
// assignment over the array in termios.)
struct SignalState {  // NOLINT(bugprone-reserved-identifier)
  int wake_write_fd = -1;
  int wake_read_fd = -1;
  int display_fd = -1;
  bool has_saved_modes = false;
  termios saved_modes{};
  bool linux_console_cursor = false;
  volatile sig_atomic_t shape_set = 0;
  volatile sig_atomic_t window_changed = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t ending_signal = 0;
  // Set by a handler after its byte is in the wake-up pipe: the pipe is read only then, never
  // on the chance (the waits call Take after every key).
  volatile sig_atomic_t woken = 0;
  volatile sig_atomic_t library_sockets[console::EndingSignalWatch::kSockets] = {-1, -1};
};
SignalState g_signals;
// SIGINTs not yet taken. A count, not a flag: it is read and cleared in one step, so one that
// lands between the two is not lost.
std::atomic<int> g_breaks{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

constexpr int kNotedSignals[] = {SIGWINCH, SIGINT, SIGCONT};
// Whose default action ends the process (besides the crashes below); the real-time signals
// too, by range.
constexpr int kEndingSignals[] = {SIGHUP,    SIGQUIT,   SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSYS};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
struct sigaction g_previous_crash_actions[std::size(kCrashSignals)];

void Wake() {
  if (g_signals.wake_write_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const auto written = write(g_signals.wake_write_fd, &byte, 1);
    g_signals.woken = 1;
  }
}

void OnNotedSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH:
      g_signals.window_changed = 1;
      break;
    case SIGINT:
      g_breaks.fetch_add(1);
      break;
    case SIGCONT:
      g_signals.continued = 1;
      break;
    default:
      if (g_signals.ending_signal == 0) g_signals.ending_signal = signal_number;
      // A library's wait on one of them ends with it.
      for (const int socket : g_signals.library_sockets) {
        if (socket >= 0) shutdown(socket, SHUT_RDWR);
      }
      break;
  }
  Wake();
  errno = saved_errno;
}

// The terminal as it was, from a handler: what the display takes of the reset at once (it
// never blocks), then the modes.
void GiveTerminalBack() {
  if (g_signals.display_fd < 0) return;
  const std::string_view reset =
      ResetBytes(g_signals.shape_set != 0, g_signals.linux_console_cursor);
  [[maybe_unused]] auto written = write(g_signals.display_fd, reset.data(), reset.size());
  written = write(g_signals.display_fd, "\r\n", 2);
  if (g_signals.has_saved_modes) tcsetattr(g_signals.display_fd, TCSANOW, &g_signals.saved_modes);
}

void OnStopSignal(int signal_number) {
  const int saved_errno = errno;
  GiveTerminalBack();
  // Stop as the signal would have: its default action, raised again and let through.
  struct sigaction ours {};
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(signal_number, &stop, &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  // Continued: the host puts raw mode back and repaints.
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(signal_number, &ours, nullptr);
  g_signals.continued = 1;
  Wake();
  errno = saved_errno;
}

// A crash of the program's own code: give the terminal back, then let the signal do what it
// would have done (a sanitizer's report, a core dump).
void OnCrashSignal(int signal_number) {
  GiveTerminalBack();
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      sigaction(signal_number, &g_previous_crash_actions[i], nullptr);
  }
  raise(signal_number);
}

template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (int signal_number : kEndingSignals) visit(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    visit(signal_number);
}

}  // namespace

SignalHandlers::SignalHandlers(int display_fd, const termios& saved_modes,
                               bool linux_console_cursor) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw TerminalUnavailable(std::strerror(errno));
  wake_read_.Reset(wake[0]);
  wake_write_.Reset(wake[1]);
  g_signals.wake_read_fd = wake[0];
  g_signals.wake_write_fd = wake[1];
  g_signals.display_fd = display_fd;
  g_signals.saved_modes = saved_modes;
  g_signals.has_saved_modes = true;
  g_signals.linux_console_cursor = linux_console_cursor;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnNotedSignal;
  action.sa_flags = SA_RESTART;
  for (int signal_number : kNotedSignals) sigaction(signal_number, &action, nullptr);
  ForEachEndingSignal([&action](int signal_number) { sigaction(signal_number, &action, nullptr); });
  // A stop signal in the middle of another is held off, so the terminal is given back once.
  struct sigaction stop = action;
  stop.sa_handler = OnStopSignal;
  for (int signal_number : kStopSignals) sigaddset(&stop.sa_mask, signal_number);
  for (int signal_number : kStopSignals) sigaction(signal_number, &stop, nullptr);
  action.sa_handler = SIG_IGN;
  for (int signal_number : kIgnoredSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = OnCrashSignal;
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &action, &g_previous_crash_actions[i]);
  }
}

SignalHandlers::~SignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signal_number : kNotedSignals) sigaction(signal_number, &action, nullptr);
  ForEachEndingSignal([&action](int signal_number) { sigaction(signal_number, &action, nullptr); });
  for (int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  for (int signal_number : kIgnoredSignals) sigaction(signal_number, &action, nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &g_previous_crash_actions[i], nullptr);
  }
  g_signals = SignalState{};
  g_breaks = 0;
}

int SignalHandlers::WakeFd() const {
  return g_signals.wake_read_fd;
}

SignalEvents SignalHandlers::Take() {
  // The handlers run on this one thread, each whole between two steps here: a byte in the pipe
  // always has woken set after it, so clearing it before the drain loses no wake-up. A short
  // read has emptied the pipe.
  if (g_signals.woken != 0) {
    g_signals.woken = 0;
    char drain[64];
    while (read(g_signals.wake_read_fd, drain, sizeof drain) == sizeof drain) {
    }
  }
  SignalEvents events;
  events.ending_signal = g_signals.ending_signal;
  if (g_signals.continued != 0) {
    g_signals.continued = 0;
    events.continued = true;
  }
  if (g_signals.window_changed != 0) {
    g_signals.window_changed = 0;
    events.window_changed = true;
  }
  events.breaks = g_breaks.exchange(0);
  return events;
}

console::EndingSignalWatch SignalHandlers::Watch() {
  return {&g_signals.ending_signal, g_signals.library_sockets};
}

void SignalHandlers::NoteCursorShapeSet() {
  g_signals.shape_set = 1;
}

}  // namespace kelvor::terminal
