#pragma once

#include <termios.h>
#include <csignal>

#include "base/unique_fd.h"
#include "console/ending_signal.h"

namespace kelvor::terminal {

// What came in by signal since the last look.
struct SignalEvents {
  bool window_changed = false;
  bool continued = false;  // after a stop
  int breaks = 0;          // SIGINT: Ctrl-Break
  int ending_signal = 0;   // a signal that ends the program, 0 for none
};

// The program's signal handlers, installed for the lifetime of this object (one at a time:
// signals are process-wide).
//
// - Every signal whose default action ends the process is noted and wakes the waits through
//   a pipe; the host then ends the program with status 128 + n, the terminal restored.
// - SIGWINCH, SIGINT (Ctrl-Break) and SIGCONT are noted the same way.
// - SIGTSTP, SIGTTIN and SIGTTOU give the terminal its modes back (attributes reset, cursor
//   visible in its default shape) and stop the process; SIGCONT is noted for the host to put
//   raw mode back and repaint.
// - A crash of the program's own code (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) gives the
//   terminal back, then takes its course.
// - SIGPIPE and SIGXFSZ are ignored: the write that would have raised them fails instead.
class SignalHandlers {
 public:
  // display_fd: where the handlers write the reset bytes; it should not block.
  SignalHandlers(int display_fd, const termios& saved_modes, bool linux_console_cursor);
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Readable when a signal has come in.
  int WakeFd() const;
  // Empties the wake-up pipe and returns what came in; an ending signal stays noted.
  SignalEvents Take();
  // The ending signal noted so far, and the sockets it shuts down, for waits that cannot
  // watch the wake-up pipe (a library's own). Lasts for the process.
  static console::EndingSignalWatch Watch();
  // From now on the handlers' reset puts the cursor shape back too.
  void NoteCursorShapeSet();

 private:
  // The wake-up pipe's ends, closed after the destructor has put the handlers back; the
  // handlers reach them through the process-wide state.
  base::UniqueFd wake_read_;
  base::UniqueFd wake_write_;
};

}  // namespace kelvor::terminal
