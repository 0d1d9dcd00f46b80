#pragma once

#include <csignal>

namespace kelvor::console {

// The signal that is ending the program, as the program's signal handlers note it, for waits
// of a library's own: they cannot watch the host, and a signal does not end them (libcups
// restarts its poll(2) after one). The signal's number, and slots for the sockets such a wait
// is on, which the signal shuts down: that ends the wait at once.
struct EndingSignalWatch {
  static constexpr int kSockets = 2;
  const volatile sig_atomic_t* number = nullptr;  // 0 while no signal is ending the program
  volatile sig_atomic_t* sockets = nullptr;       // kSockets slots: a descriptor, or -1
};

}  // namespace kelvor::console
