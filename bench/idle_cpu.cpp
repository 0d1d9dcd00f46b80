// CPU time the program uses while it waits at a menu.
//
// Runs the program twice on a pseudo-terminal: once leaving at once, once after waiting
// IDLE seconds at the main screen. The difference of the two runs' CPU time (user +
// system, from getrusage of the reaped children) is what the wait cost.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;

double ChildrenCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// One run: wait for the main screen, stay idle, leave through Down, Enter.
double RunCpuMilliseconds(std::chrono::milliseconds idle) {
  const double before = ChildrenCpuMilliseconds();
  kelvor::test_support::PtySession session({}, [](std::string_view) {});
  // The first screen is complete once the output has gone quiet for a moment.
  std::size_t seen = 0;
  do {
    seen = session.bytes_received();
    session.ReadUntil([] { return false; }, 300ms);
  } while (session.bytes_received() != seen || seen == 0);
  session.ReadUntil([] { return false; }, idle);
  session.SendKeys("\x1b[B\r");
  if (!session.WaitForExit(10s)) {
    std::fprintf(stderr, "the program did not end\n");
    std::exit(2);
  }
  return ChildrenCpuMilliseconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
  const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const double baseline = RunCpuMilliseconds(0ms);
  const double idle = RunCpuMilliseconds(std::chrono::seconds(idle_seconds));
  std::printf("cpu while idle %d s at a menu: %.1f ms (start and end alone: %.1f ms)\n",
              idle_seconds, idle - baseline, baseline);
  return 0;
}
