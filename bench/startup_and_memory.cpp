// The program on a pseudo-terminal shown on libvterm (xterm-256color, 25 x 80, UTF-8):
//
// - the time from exec to the first complete main screen: the clock starts before the fork
//   and stops when the emulated screen first agrees with the model of the main screen in
//   every cell (text and colour); RUNS runs, then the median and the extremes;
// - the peak resident memory over the whole fixed session: each key is sent once the
//   screen shows what the program presents at that wait, and after the exit screen the
//   reaped child's ru_maxrss (getrusage RUSAGE_CHILDREN, before any other child) is read.

#include <sys/resource.h>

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
  kelvor::testing::VtermScreen shown{kelvor::console::kRows, kelvor::console::kColumns};
  kelvor::testing::PtySession session{{}, [this](std::string_view bytes) { shown.Feed(bytes); }};

  void WaitToShow(const Screen& model, const std::string& when) {
    const bool shows = session.ReadUntil(
        [&] {
          return kelvor::testing::ShownScreenDiff(shown, model, kelvor::console::kRows).empty();
        },
        kWaitBound);
    if (!shows) {
      Fail("the terminal does not show the screen " + when + ":\n" +
           kelvor::testing::ShownScreenDiff(shown, model, kelvor::console::kRows));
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

void MeasurePeakMemory() {
  const std::vector<std::string> keys = kelvor::bench::SessionKeys();
  std::vector<Screen> models;
  {
    kelvor::testing::TempCurrentDirectory directory;
    models = kelvor::testing::RunScenario(keys).screens_at_waits;
  }
  if (models.size() != keys.size()) Fail("the session does not wait once per key");
  // The child starts as a copy of this process: its count can start no lower than this.
  const long own_anonymous = OwnStatusKilobytes("RssAnon");
  std::size_t bytes = 0;
  {
    kelvor::testing::TempCurrentDirectory directory;  // the child writes its file here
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
  const Screen main_screen = kelvor::testing::RunScenario({}).screens_at_waits.at(0);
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
  MeasurePeakMemory();
  MeasureStartup(runs);
  return 0;
}
