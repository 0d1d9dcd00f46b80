// The peak memory of an online session whose caller floods it while the charset question
// waits for an answer that never comes (a terminal that answers no question, as a web
// terminal's): 10 MB arrive in those 1.5 s, as from a paste. The program runs on a
// pseudo-terminal of its own with --intake; its peak resident memory (ru_maxrss of the reaped
// process) is set against a session that got nothing. Goal: under 16 MB, flood or not.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "goal_rows.h"
#include "support/pty_session.h"
#include "support/temp_directory.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFloodBytes = 10'000'000;
constexpr long kGoalKilobytes = 16L * 1024;
constexpr auto kBound = 30s;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// One session: the question asked, then flood_bytes of a key the program drops (an unknown
// function key, no beep), then the first screen; the caller hangs up. Its peak memory in kB.
long PeakKilobytes(std::size_t flood_bytes) {
  const kelvor::test_support::TempDirectory intake;
  kelvor::test_support::PtyOptions options;
  options.arguments = {"--intake", intake.path()};
  kelvor::test_support::PtySession session(options, [](std::string_view) {});
  if (!session.ReadUntil([&] { return session.output().find("\x1b[6n") != std::string::npos; },
                         kBound)) {
    Fail("the program asked nothing");
  }
  const std::string key = "\x1b[99~";
  std::string flood;
  while (flood.size() < flood_bytes) flood += key;
  session.SendKeys(flood);
  // The main screen's title bar, drawn once the question's time is up.
  if (!session.ReadUntil([&] { return session.output().find("Exit") != std::string::npos; },
                         kBound)) {
    Fail("no first screen after the flood");
  }
  session.Hangup();
  if (!session.WaitForExit(kBound) || !session.usage()) Fail("the program did not end");
  return session.usage()->ru_maxrss;
}

}  // namespace

int main() {
  const long quiet = PeakKilobytes(0);
  const long flooded = PeakKilobytes(kFloodBytes);
  std::printf(
      "peak memory of an online session: %ld kB; with 10 MB sent during the charset "
      "question: %ld kB\n",
      quiet, flooded);
  kelvor::bench::RecordGoal(
      "peak memory, 10 MB sent during the charset question", std::to_string(flooded) + " kB",
      "nothing sent: " + std::to_string(quiet) + " kB", "under 16384 kB", flooded < kGoalKilobytes);
  return 0;
}
