// The program on a pseudo-terminal shown on libvterm (xterm-256color, 25 x 80, UTF-8).
// Arguments: RUNS (21) and IDLE (10).
//
// - the time from exec to the first complete main screen: the clock starts before the fork
//   and stops when the emulated screen first agrees with the model of the main screen in
//   every cell (text and colour); RUNS runs, then the median and the extremes;
// - the peak resident memory over the whole fixed session: each key is sent once the
//   screen shows what the program presents at that wait, and after the exit screen the
//   reaped child's ru_maxrss (getrusage RUSAGE_CHILDREN, before any other child) is read;
// - the CPU time the program takes while it waits at the main screen for IDLE seconds, read
//   from its own scheduler counters (/proc/PID/schedstat: nanoseconds on a CPU, times
//   scheduled) just before and just after the wait, with the bytes it wrote meanwhile.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "session_script.h"
#include "support/pty_session.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"
#include "support/vterm_screen.h"
#include "xterm_key_bytes.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kelvor::console::Screen;

constexpr std::chrono::milliseconds kWaitBound = 10s;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// A program on a pty whose output goes to an emulated terminal.
struct ShownProgram {
  kelvor::test_support::VtermScreen shown{kelvor::console::kRows, kelvor::console::kColumns};
  kelvor::test_support::PtySession session{{},
                                           [this](std::string_view bytes) { shown.Feed(bytes); }};

  void WaitToShow(const Screen& model, const std::string& when) {
    const bool shows = session.ReadUntil(
        [&] {
          return kelvor::test_support::ShownScreenDiff(shown, model, kelvor::console::kRows)
              .empty();
        },
        kWaitBound);
    if (!shows) {
      Fail("the terminal does not show the screen " + when + ":\n" +
           kelvor::test_support::ShownScreenDiff(shown, model, kelvor::console::kRows));
    }
  }
  void WaitForEnd() {
    if (!session.WaitForExit(kWaitBound)) Fail("the program did not end");
  }
};

// A value of this process's /proc/self/status, in kB.
long OwnStatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The one child this process has now: the program on the pty.
int OnlyChild() {
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  int pid = 0, more = 0;
  if (!(children >> pid) || (children >> more)) Fail("cannot tell the program's process id");
  return pid;
}

struct SchedulerCounters {
  long long nanoseconds_on_cpu = 0;
  long long times_scheduled = 0;
};

SchedulerCounters CountersOf(int pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  SchedulerCounters counters;
  long long waiting = 0;
  if (!(schedstat >> counters.nanoseconds_on_cpu >> waiting >> counters.times_scheduled)) {
    Fail("cannot read the program's scheduler counters");
  }
  return counters;
}

void MeasureIdle(int seconds) {
  const Screen main_screen = kelvor::test_support::RunScenario({}).screens_at_waits.at(0);
  ShownProgram program;
  program.WaitToShow(main_screen, "at the start");
  const int pid = OnlyChild();
  const std::size_t bytes_before = program.session.bytes_received();
  const SchedulerCounters before = CountersOf(pid);
  program.session.ReadUntil([] { return false; }, std::chrono::seconds(seconds));
  const SchedulerCounters after = CountersOf(pid);
  const std::size_t bytes = program.session.bytes_received() - bytes_before;
  program.session.SendKeys("\x1b[B\r");  // Down to Exit, Enter
  program.WaitForEnd();
  std::printf("waiting %d s at a menu: %lld ns of CPU, scheduled %lld times, %zu bytes written\n",
              seconds, after.nanoseconds_on_cpu - before.nanoseconds_on_cpu,
              after.times_scheduled - before.times_scheduled, bytes);
}

void MeasurePeakMemory() {
  const std::vector<std::string> keys = kelvor::bench::SessionKeys();
  std::vector<Screen> models;
  {
    kelvor::test_support::TempCurrentDirectory directory;
    models = kelvor::test_support::RunScenario(keys).screens_at_waits;
  }
  if (models.size() != keys.size()) Fail("the session does not wait once per key");
  // The child starts as a copy of this process: its count can start no lower than this.
  const long own_anonymous = OwnStatusKilobytes("RssAnon");
  std::size_t bytes = 0;
  {
    kelvor::test_support::TempCurrentDirectory directory;  // the child writes its file here
    ShownProgram program;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      program.WaitToShow(models[i], "at wait " + std::to_string(i + 1));
      program.session.SendKeys(kelvor::bench::XtermBytes(keys[i]));
    }
    program.WaitForEnd();
    bytes = program.session.bytes_received();
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("peak resident memory over the session (%zu keys): %ld kB\n", keys.size(),
              usage.ru_maxrss);
  std::printf("  (this process's own resident anonymous memory at the fork: %ld kB)\n",
              own_anonymous);
  std::printf("bytes the program wrote to the terminal over the session: %zu\n", bytes);
}

void MeasureStartup(int runs) {
  const Screen main_screen = kelvor::test_support::RunScenario({}).screens_at_waits.at(0);
  std::vector<double> milliseconds;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    ShownProgram program;
    program.WaitToShow(main_screen, "at the start");
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    program.session.SendKeys("\x1b[B\r");  // Down to Exit, Enter
    program.WaitForEnd();
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("exec to the first complete main screen, %d runs: median %.1f ms (%.1f to %.1f)\n",
              runs, milliseconds[milliseconds.size() / 2], milliseconds.front(),
              milliseconds.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  MeasurePeakMemory();  // first: the memory count covers every child reaped so far
  MeasureStartup(runs);
  MeasureIdle(idle_seconds);
  return 0;
}
