#include "terminal/raw_mode.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/ioctl.h>

#include "terminal/terminal_unavailable.h"

namespace kelvor::terminal {

RawMode::RawMode(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) {
    throw TerminalUnavailable(std::string("cannot read the terminal's modes: ") +
                              std::strerror(errno));
  }
}

void RawMode::Enter() const {
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

// At once, not after the output drains: a terminal that has stopped reading must not hold
// the end off. The bytes written before are not affected: the terminal driver applies the
// output modes as it takes them in.
void RawMode::Restore() const {
  tcsetattr(fd_, TCSANOW, &saved_);
}

WindowSize ReadWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace kelvor::terminal
