#include "terminal/caught_up.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "terminal/charset_probe.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_unavailable.h"

namespace kelvor::terminal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kPositionRequest = "\x1b[6n";
// What is kept of the bytes read while waiting: the start of an answer the next read ends.
constexpr std::size_t kTailKept = 16;
constexpr std::size_t kReadSize = 4096;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Writes bytes as the terminal takes them, by the deadline; false when it did not take them
// all (gone, or full until then).
bool WriteBy(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    pollfd out{fd, POLLOUT, 0};
    const int ready = poll(&out, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (out.revents & POLLOUT) == 0) return false;
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
  }
  return true;
}

// What one wait for the terminal's bytes came to.
enum class Waited { kRead, kNothing, kEnded };

// Waits until the terminal sends (its bytes appended to received), the deadline passes or an
// ending signal is noted.
Waited ReadOnce(const CaughtUpWait& wait, int milliseconds, std::string& received) {
  pollfd fds[2] = {{wait.input_fd, POLLIN, 0}, {wait.wake_fd, POLLIN, 0}};
  const int ready = poll(fds, wait.wake_fd >= 0 ? 2 : 1, milliseconds);
  if (ready < 0) return errno == EINTR ? Waited::kNothing : Waited::kEnded;
  if (wait.wake_fd >= 0 && (fds[1].revents & POLLIN) != 0 && wait.ending && wait.ending()) {
    return Waited::kEnded;
  }
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return Waited::kNothing;
  char buffer[kReadSize];
  const ssize_t count = read(wait.input_fd, buffer, sizeof buffer);
  if (count > 0) {
    received.append(buffer, static_cast<std::size_t>(count));
    return Waited::kRead;
  }
  // End of input or an error: the terminal is gone.
  return count < 0 && (errno == EINTR || errno == EAGAIN) ? Waited::kNothing : Waited::kEnded;
}

}  // namespace

bool AwaitCaughtUp(const CaughtUpWait& wait) {
  const auto deadline = Clock::now() + wait.limit;
  if (!WriteBy(wait.output_fd, kPositionRequest, deadline)) return false;
  int answers = 0;
  std::string received;
  for (;;) {
    while (answers < wait.answers && TakeCursorColumnAnswer(received)) ++answers;
    if (answers >= wait.answers) return true;
    if (received.size() > kTailKept) received.erase(0, received.size() - kTailKept);
    const int left = MillisecondsLeft(deadline);
    if (left <= 0 || ReadOnce(wait, left, received) == Waited::kEnded) return false;
  }
}

void WriteLastLine(int fd, std::string_view line) {
  const auto deadline = Clock::now() + kCaughtUpLimit;
  if (isatty(fd) == 0 || isatty(STDIN_FILENO) == 0) {
    WriteBy(fd, line, deadline);
    return;
  }
  try {
    const RawMode modes(fd);
    // Written in the terminal's own modes, so that its line end is the terminal's too.
    if (!WriteBy(fd, line, deadline)) return;
    modes.Enter();
    AwaitCaughtUp({.input_fd = STDIN_FILENO, .output_fd = fd, .ending = nullptr});
    modes.Restore();
  } catch (const TerminalUnavailable&) {
    WriteBy(fd, line, deadline);
  }
}

}  // namespace kelvor::terminal
