#pragma once

#include <string_view>

#include <termios.h>

namespace kelvor::console {

// Attributes reset, cursor visible, on a fresh line: safe to write from a signal handler.
inline constexpr std::string_view kEmergencyReset = "\x1b[0m\x1b[?25h\r\n";

// What came in by signal since the last look.
struct SignalEvents {
  bool window_changed = false;
  bool continued = false;  // after a stop
  int breaks = 0;          // SIGINT: Ctrl-Break
  int ending_signal = 0;   // a signal that ends the program, 0 for none
};

// The program's signal handlers, installed for the lifetime of this object (one at a time:
// signals are process-wide). Queued signals are noted and wake the key wait through a pipe;
// a crash gives the terminal its modes back and then takes its course.
class SignalHandlers {
 public:
  SignalHandlers(int display_fd, const termios& saved_modes);
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Readable when a signal has come in.
  int WakeFd() const;
  // Empties the wake-up pipe and returns what came in; an ending signal stays noted.
  SignalEvents Take();
};

}  // namespace kelvor::console
