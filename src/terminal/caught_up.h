#pragma once

#include <chrono>
#include <functional>
#include <string_view>

// Making sure a terminal has shown what was written to it before the program ends. Writing is
// not showing when a server stands between the program and the caller (telnetd, sshd, a web
// terminal): the server reads the pseudo-terminal and passes the bytes on, and a server that
// sees the program end may close the connection before it has read the last of them. So the
// end asks the terminal for its cursor position (DSR 6) after the last screen: the terminal
// answers only once it has read everything before the question, and the answer coming back
// says the caller has the screen.
namespace kelvor::terminal {

// How long the end waits for the terminal's answer.
inline constexpr std::chrono::milliseconds kCaughtUpLimit{2000};
// A terminal that answers no question (shellinabox's) is given this long instead: time for the
// server to pass the last bytes on.
inline constexpr std::chrono::milliseconds kCaughtUpLinger{500};

struct CaughtUpWait {
  int input_fd = -1;   // the terminal's answers (and any key typed meanwhile, dropped)
  int output_fd = -1;  // where the question goes, after everything written before
  // Answers to wait for: more than one while an earlier question is still unanswered.
  int answers = 1;
  std::chrono::milliseconds limit = kCaughtUpLimit;
  // Readable when a signal came in (-1: none); `ending` then says whether the wait must stop.
  int wake_fd = -1;
  std::function<bool()> ending;
};

// Asks the terminal and waits for its answers, at most wait.limit; stops early when the
// terminal goes away or an ending signal comes. Whether every answer came. What else the
// terminal sends meanwhile is read and dropped, a bounded amount at a time.
bool AwaitCaughtUp(const CaughtUpWait& wait);

// The one line of an end that comes before any screen (a refused terminal type), written to
// the terminal on fd; when fd and the standard input are a terminal, returns once the terminal
// has shown it (within kCaughtUpLimit), its echo off meanwhile so that the answer is not shown.
void WriteLastLine(int fd, std::string_view line);

}  // namespace kelvor::terminal
