// The program on a pseudo-terminal shown on libvterm (xterm-256color, 25 x 80, UTF-8).
// Arguments: RUNS (21) and IDLE (10).
//
// - the time from exec to the first complete main screen, paired with an ncurses program
//   that paints the same screen and a C program that writes the program's own bytes for it:
//   the clock starts before the fork and stops when the emulated screen first agrees with
//   the model of the main screen in every cell (text and colour); RUNS rounds of the three,
//   each round in another order, then the minimum and the median of each; and the peak
//   memory of each at that point (VmHWM);
// - the peak resident memory (the reaped child's ru_maxrss) over the fixed session, which
//   never prints, and over the same session with the echo list printed before the end, on a
//   private CUPS server; each key is sent once the screen shows what the program presents
//   at that wait;
// - the system calls of each of the three from exec until the first key is read (strace);
// - the CPU time the program takes while it waits at the main screen for IDLE seconds, read
//   from its own scheduler counters (/proc/PID/schedstat: nanoseconds on a CPU, times
//   scheduled) just before and just after the wait, with the bytes it wrote meanwhile.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "devices/cups_printer.h"
#include "goal_rows.h"
#include "network/echo_list.h"
#include "network/network_profile.h"
#include "session_script.h"
#include "support/cups_server.h"
#include "support/pty_session.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"
#include "support/vterm_screen.h"
#include "terminal/renderer.h"
#include "xterm_key_bytes.h"

extern "C" {
#include "first_screen.h"
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kelvor::screen::Screen;
using kelvor::test_support::PtyOptions;

constexpr std::chrono::milliseconds kWaitBound = 10s;
constexpr double kStartupGoal = 1.2;         // x the ncurses program, medians
constexpr long kMemoryGoalKilobytes = 3072;  // 3 MB, before printing
constexpr const char* kStrace = "/usr/bin/strace";
// What leaves each of the three programs: Down, Enter (the program's Exit item); any key
// for the two others.
constexpr std::string_view kLeave = "\x1b[B\r";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// A program on a pty whose output goes to an emulated terminal.
struct ShownProgram {
  explicit ShownProgram(PtyOptions options = {})
      : session(std::move(options), [this](std::string_view bytes) { shown.Feed(bytes); }) {}

  void WaitToShow(const Screen& model, const std::string& when) {
    const bool shows = session.ReadUntil(
        [&] {
          return kelvor::test_support::ShownScreenDiff(shown, model, kelvor::screen::kRows).empty();
        },
        kWaitBound);
    if (!shows) {
      Fail("the terminal does not show the screen " + when + ":\n" +
           kelvor::test_support::ShownScreenDiff(shown, model, kelvor::screen::kRows));
    }
  }
  void WaitForEnd() {
    if (!session.WaitForExit(kWaitBound)) Fail("the program did not end");
  }
  long PeakKilobytes() const {
    if (!session.usage()) Fail("the program was not reaped");
    return session.usage()->ru_maxrss;
  }

  kelvor::test_support::VtermScreen shown{kelvor::screen::kRows, kelvor::screen::kColumns};
  kelvor::test_support::PtySession session;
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

// The peak resident memory of a running process so far (VmHWM), in kB; that of its own
// image only, unlike ru_maxrss, which also counts what the forked child held before exec.
long PeakKilobytesOf(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  Fail("cannot read the peak memory of process " + std::to_string(pid));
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

Screen MainScreen() {
  return kelvor::test_support::RunScenario({}, kelvor::network::BuiltInProfile())
      .screens_at_waits.at(0);
}

// Plays keys on the program, each once the screen shows the model of its wait; the program
// ends on the last. Returns the bytes the program wrote.
std::size_t Play(ShownProgram& program, const std::vector<std::string>& keys,
                 const std::vector<Screen>& models) {
  if (models.size() != keys.size()) {
    Fail("the session waits " + std::to_string(models.size()) + " times for " +
         std::to_string(keys.size()) + " keys");
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    program.WaitToShow(models[i], "at wait " + std::to_string(i + 1));
    program.session.SendKeys(kelvor::bench::XtermBytes(keys[i]));
  }
  program.WaitForEnd();
  return program.session.bytes_received();
}

void MeasureIdle(int seconds) {
  const Screen main_screen = MainScreen();
  ShownProgram program;
  program.WaitToShow(main_screen, "at the start");
  const int pid = program.session.pid();
  const std::size_t bytes_before = program.session.bytes_received();
  const SchedulerCounters before = CountersOf(pid);
  program.session.ReadUntil([] { return false; }, std::chrono::seconds(seconds));
  const SchedulerCounters after = CountersOf(pid);
  const std::size_t bytes = program.session.bytes_received() - bytes_before;
  program.session.SendKeys(kLeave);
  program.WaitForEnd();
  const long long nanoseconds = after.nanoseconds_on_cpu - before.nanoseconds_on_cpu;
  const long long scheduled = after.times_scheduled - before.times_scheduled;
  std::printf("waiting %d s at a menu: %lld ns of CPU, scheduled %lld times, %zu bytes written\n",
              seconds, nanoseconds, scheduled, bytes);
  kelvor::bench::RecordGoal(
      "CPU while waiting " + std::to_string(seconds) + " s at a menu",
      std::to_string(nanoseconds) + " ns, scheduled " + std::to_string(scheduled) + " times", "-",
      "none", nanoseconds == 0 && bytes == 0);
}

// What the renderer sends over the whole fixed session in-process, for the check that the
// program on the pty sends the same.
std::size_t InProcessBytes(const kelvor::network::NetworkProfile& profile) {
  kelvor::terminal::Renderer renderer({.colour_form = kelvor::terminal::ColourForm::kBrightCodes,
                                       .back_colour_erase = true,
                                       .cp437_glyphs = false,
                                       .linux_console_cursor = false,
                                       .erase_characters = true});
  const std::vector<kelvor::bench::PresentedStep> session = kelvor::bench::PresentSession(profile);
  std::size_t bytes = 0;
  for (std::size_t step = 0; step < session.size(); ++step) {
    const auto& frames = session[step].frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const bool end = step + 1 == session.size() && i + 1 == frames.size();
      bytes += (end ? renderer.Finish(frames[i]) : renderer.Present(frames[i])).size();
    }
  }
  return bytes;
}

void MeasurePeakMemory(const std::string& at_first_screen) {
  const kelvor::network::NetworkProfile& profile = kelvor::network::BuiltInProfile();
  const std::vector<std::string> keys = kelvor::bench::SessionKeys(profile);
  // The child starts as a copy of this process: its count can start no lower than this.
  const long own_anonymous = OwnStatusKilobytes("RssAnon");

  long before_printing = 0;
  {
    std::vector<Screen> models;
    {
      kelvor::test_support::TempCurrentDirectory directory;
      models = kelvor::test_support::RunScenario(keys, profile).screens_at_waits;
    }
    kelvor::test_support::TempCurrentDirectory directory;  // the child writes its file here
    ShownProgram program;
    const std::size_t bytes = Play(program, keys, models);
    before_printing = program.PeakKilobytes();
    std::printf("peak resident memory over the session (%zu keys, no printing): %ld kB\n",
                keys.size(), before_printing);
    std::printf("bytes the program wrote to the terminal over the session: %zu (in-process: %zu)\n",
                bytes, InProcessBytes(profile));
  }

  // The same with the echo list printed before the end (the end is Left, Enter from the main
  // screen, where the print-out comes back to).
  std::vector<std::string> printing(keys.begin(), keys.end() - 2);
  for (const std::string& key : kelvor::bench::PrintKeys()) printing.push_back(key);
  printing.insert(printing.end(), keys.end() - 2, keys.end());
  kelvor::test_support::CupsServer server;
  server.AddPrinter("echoes");
  server.SetDefault("echoes");
  std::vector<Screen> models;
  {
    kelvor::test_support::TempCurrentDirectory directory;
    kelvor::devices::CupsPrinter printer(kelvor::network::PrintOutTitle(profile.settings),
                                         server.socket_path());
    models =
        kelvor::test_support::RunScenarioWithPrinter(printing, printer, profile).screens_at_waits;
  }
  kelvor::test_support::TempCurrentDirectory directory;
  PtyOptions options;
  options.extra_environment = {"CUPS_SERVER=" + server.socket_path()};
  ShownProgram program(options);
  Play(program, printing, models);
  const long after_printing = program.PeakKilobytes();
  std::printf("peak resident memory over the session with the echo list printed: %ld kB\n",
              after_printing);
  std::printf("  (this process's own resident anonymous memory at the forks: %ld kB)\n",
              own_anonymous);

  kelvor::bench::RecordGoal("peak memory before printing", std::to_string(before_printing) + " kB",
                            "at the first screen: " + at_first_screen,
                            "at most " + std::to_string(kMemoryGoalKilobytes) + " kB (3 MB)",
                            before_printing <= kMemoryGoalKilobytes);
  kelvor::bench::RecordGoal("peak memory after printing", std::to_string(after_printing) + " kB",
                            "-", "-", std::nullopt);
}

struct Contender {
  const char* name;
  std::string binary;
};

const std::array<Contender, 3>& Contenders() {
  static const std::array<Contender, 3> contenders = {{
      {"kelvor", KELVOR_BINARY},
      {"ncurses program", KELVOR_NCURSES_FIRST_SCREEN},
      {"C program", KELVOR_C_FIRST_SCREEN},
  }};
  return contenders;
}

struct Spread {
  double minimum = 0;
  double median = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2]};
}

// Returns the peak memory of each at its first screen (medians), as a text.
std::string MeasureStartup(int runs) {
  const Screen main_screen = MainScreen();
  const std::string peer_bytes(first_screen_bytes, first_screen_byte_count);
  std::array<std::vector<double>, 3> milliseconds;
  std::array<std::vector<double>, 3> kilobytes;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t turn = 0; turn < Contenders().size(); ++turn) {
      const std::size_t which = (static_cast<std::size_t>(run) + turn) % Contenders().size();
      PtyOptions options;
      options.binary = Contenders()[which].binary;
      const Clock::time_point start = Clock::now();
      ShownProgram program(options);
      program.WaitToShow(main_screen,
                         std::string("at the start of the ") + Contenders()[which].name);
      milliseconds[which].push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      kilobytes[which].push_back(static_cast<double>(PeakKilobytesOf(program.session.pid())));
      if (which == 0 && program.session.output() != peer_bytes) {
        Fail("the program's bytes for its main screen (" +
             std::to_string(program.session.bytes_received()) +
             ") are not those the C program writes (" + std::to_string(peer_bytes.size()) + ")");
      }
      program.session.SendKeys(kLeave);
      program.WaitForEnd();
    }
  }
  std::array<Spread, 3> spreads;
  for (std::size_t i = 0; i < spreads.size(); ++i) {
    spreads[i] = SpreadOf(milliseconds[i]);
    std::printf(
        "exec to the first complete main screen, %s, %d runs: median %.2f ms, min %.2f ms\n",
        Contenders()[i].name, runs, spreads[i].median, spreads[i].minimum);
  }
  const double median_ratio = spreads[0].median / spreads[1].median;
  const double minimum_ratio = spreads[0].minimum / spreads[1].minimum;
  std::printf("kelvor / ncurses program: median %.2f (goal at most %.1f), min %.2f\n", median_ratio,
              kStartupGoal, minimum_ratio);
  const auto figure = [](const Spread& spread) {
    return "median " + kelvor::bench::Fixed(spread.median, 2) + " ms, min " +
           kelvor::bench::Fixed(spread.minimum, 2) + " ms";
  };
  kelvor::bench::RecordGoal(
      "exec to first screen, " + std::to_string(runs) + " paired runs", figure(spreads[0]),
      "ncurses program " + figure(spreads[1]) + " (kelvor " +
          kelvor::bench::Fixed(median_ratio, 2) + " x, min " +
          kelvor::bench::Fixed(minimum_ratio, 2) + " x); C program " + figure(spreads[2]),
      "at most " + kelvor::bench::Fixed(kStartupGoal, 1) + " x the ncurses program",
      median_ratio <= kStartupGoal);
  std::string memory;
  for (std::size_t i = 0; i < Contenders().size(); ++i) {
    memory += std::string(i == 0 ? "" : ", ") + Contenders()[i].name + " " +
              kelvor::bench::Fixed(SpreadOf(kilobytes[i]).median, 0) + " kB";
  }
  std::printf("peak resident memory at the first screen (VmHWM, medians): %s\n", memory.c_str());
  return memory;
}

// The system calls in an strace log before the first key is read (the wait for it counted).
int CallsBeforeTheFirstKey(const std::string& log_path) {
  std::ifstream log(log_path);
  std::string line;
  int calls = 0;
  while (std::getline(log, line)) {
    if (line.rfind("read(0, \"\\33", 0) == 0) return calls;
    ++calls;
  }
  return -1;
}

void MeasureSystemCalls() {
  if (!std::filesystem::exists(kStrace)) {
    std::printf("start-up system calls: not counted, no %s\n", kStrace);
    return;
  }
  const Screen main_screen = MainScreen();
  kelvor::test_support::TempDirectory logs;
  std::array<int, 3> calls{};
  for (std::size_t i = 0; i < Contenders().size(); ++i) {
    const std::string log = logs.path() + "/" + std::to_string(i) + ".strace";
    PtyOptions options;
    options.binary = kStrace;
    options.arguments = {"-qq", "-o", log, Contenders()[i].binary};
    ShownProgram program(options);
    program.WaitToShow(main_screen,
                       std::string("at the start of the traced ") + Contenders()[i].name);
    program.session.SendKeys(kLeave);
    program.WaitForEnd();
    calls[i] = CallsBeforeTheFirstKey(log);
    if (calls[i] < 0) Fail(std::string("no key read in the trace of the ") + Contenders()[i].name);
  }
  std::printf(
      "system calls from exec until the first key is read: kelvor %d, ncurses program %d, "
      "C program %d\n",
      calls[0], calls[1], calls[2]);
  kelvor::bench::RecordGoal(
      "start-up system calls", std::to_string(calls[0]),
      "ncurses program " + std::to_string(calls[1]) + ", C program " + std::to_string(calls[2]),
      "-", std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::string at_first_screen = MeasureStartup(runs);
  MeasurePeakMemory(at_first_screen);
  MeasureSystemCalls();
  MeasureIdle(idle_seconds);
  return 0;
}
