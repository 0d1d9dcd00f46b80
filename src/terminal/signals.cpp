#include "terminal/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "terminal/terminal_unavailable.h"

namespace kelvor::console {
namespace {

// What the signal handlers need. Signal handlers can reach nothing else, so this is the
// one piece of process-wide state: the terminal's modes to put back, and the pipe that
// wakes the key wait.
struct SignalState {
  int wake_write_fd = -1;
  int wake_read_fd = -1;
  int display_fd = -1;
  bool has_saved_modes = false;
  termios saved_modes{};
  volatile sig_atomic_t window_changed = 0;
  volatile sig_atomic_t breaks = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t ending_signal = 0;
};
SignalState g_signals;

constexpr int kQueuedSignals[] = {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_crash_actions[std::size(kCrashSignals)];

void OnQueuedSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH:
      g_signals.window_changed = 1;
      break;
    case SIGINT:
      g_signals.breaks = g_signals.breaks + 1;
      break;
    case SIGCONT:
      g_signals.continued = 1;
      break;
    default:
      g_signals.ending_signal = signal_number;
      break;
  }
  if (g_signals.wake_write_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const auto written = write(g_signals.wake_write_fd, &byte, 1);
  }
  errno = saved_errno;
}

// A crash of the program's own code: give the terminal back, then let the signal do what it
// would have done (a sanitizer's report, a core dump).
void OnCrashSignal(int signal_number) {
  if (g_signals.display_fd >= 0) {
    [[maybe_unused]] const auto written =
        write(g_signals.display_fd, kEmergencyReset.data(), kEmergencyReset.size());
    if (g_signals.has_saved_modes) tcsetattr(g_signals.display_fd, TCSANOW, &g_signals.saved_modes);
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      sigaction(signal_number, &g_previous_crash_actions[i], nullptr);
  }
  raise(signal_number);
}

}  // namespace

SignalHandlers::SignalHandlers(int display_fd, const termios& saved_modes) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw TerminalUnavailable(std::strerror(errno));
  g_signals.wake_read_fd = wake[0];
  g_signals.wake_write_fd = wake[1];
  g_signals.display_fd = display_fd;
  g_signals.saved_modes = saved_modes;
  g_signals.has_saved_modes = true;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnQueuedSignal;
  action.sa_flags = SA_RESTART;
  for (int signal_number : kQueuedSignals) sigaction(signal_number, &action, nullptr);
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
  for (int signal_number : kQueuedSignals) sigaction(signal_number, &action, nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &g_previous_crash_actions[i], nullptr);
  }
  close(g_signals.wake_read_fd);
  close(g_signals.wake_write_fd);
  g_signals = SignalState{};
}

int SignalHandlers::WakeFd() const {
  return g_signals.wake_read_fd;
}

SignalEvents SignalHandlers::Take() {
  char drain[64];
  while (read(g_signals.wake_read_fd, drain, sizeof drain) > 0) {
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
  events.breaks = g_signals.breaks;
  if (events.breaks != 0) g_signals.breaks = 0;
  return events;
}

}  // namespace kelvor::console
