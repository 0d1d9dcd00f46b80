#pragma once

#include <termios.h>

namespace kelvor::terminal {

// The terminal's modes as the program found them, raw mode over them, and their exact
// restore.
class RawMode {
 public:
  // Reads the modes of the terminal on fd; throws TerminalUnavailable when it cannot.
  explicit RawMode(int fd);

  // Every key arrives as its bytes: no echo, no line editing, Ctrl-C and Ctrl-Z as bytes, no
  // CR/LF translation either way.
  void Enter() const;
  // The modes as they were found.
  void Restore() const;
  const termios& Saved() const { return saved_; }

 private:
  int fd_;
  termios saved_{};
};

struct WindowSize {
  int rows = 25;
  int columns = 80;
  bool operator==(const WindowSize&) const = default;
};

// The window size of the terminal on fd; a terminal that does not say is taken to be a PC
// screen.
WindowSize ReadWindowSize(int fd);

}  // namespace kelvor::terminal
