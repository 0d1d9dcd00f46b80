// The first screen over telnet: from a caller's telnet client starting until its terminal
// shows the whole main screen, through the package's telnet service (systemd-socket-activate
// and inetutils' telnetd on 127.0.0.1, as the shipped units start them, TCP_NODELAY where the
// socket unit says NoDelay=yes). Beside it the same telnetd runs a trivial program that writes
// the program's own bytes for that screen at once and waits for a key (the C program of the
// start-up measurement): the floor, what telnet itself costs. Arguments: ROUNDS (21).
//
// Each round calls both services, in turns, so that the load of the machine falls on both
// alike; the medians and the minimums are printed, and the program's against the floor goes
// into the table of goals.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "goal_rows.h"
#include "support/online_service_files.h"
#include "support/pty_session.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/telnet_server.h"
#include "support/temp_directory.h"
#include "support/vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 21;
constexpr std::chrono::milliseconds kScreenBound = 10s;
// Goal: the program's first screen within 10 ms of the floor's (median), where Nagle's
// algorithm alone held each of them 40 ms.
constexpr double kGoalMillisecondsOverFloor = 10.0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// One call: the milliseconds from starting the telnet client until its terminal shows the
// main screen in every cell. The terminal answers what it is asked (the charset question).
double FirstScreen(const kelvor::test_support::TelnetServer& server,
                   const kelvor::screen::Screen& model) {
  kelvor::test_support::VtermScreen shown(kelvor::screen::kRows, kelvor::screen::kColumns);
  const Clock::time_point start = Clock::now();
  kelvor::test_support::PtySession caller(server.Caller(),
                                          [&shown](std::string_view bytes) { shown.Feed(bytes); });
  shown.AnswerTo([&caller](std::string_view bytes) { caller.SendKeys(bytes); });
  const bool showed = caller.ReadUntil(
      [&] {
        return kelvor::test_support::ShownScreenDiff(shown, model, kelvor::screen::kRows).empty();
      },
      kScreenBound);
  const double milliseconds =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!showed) {
    Fail("the caller's terminal did not show the main screen:\n" +
         kelvor::test_support::ShownScreenDiff(shown, model, kelvor::screen::kRows) +
         "\nthe server's log:\n" + server.Log());
  }
  caller.Hangup();
  caller.WaitForExit(kScreenBound);
  return milliseconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  const kelvor::screen::Screen model = kelvor::test_support::RunScenario({}).screen;
  const kelvor::test_support::TempDirectory intake;
  const kelvor::test_support::TelnetServer program(
      {.program = KELVOR_BINARY, .intake = intake.path(), .environment = {}, .syslog = nullptr});
  const kelvor::test_support::TelnetServer floor({.program = KELVOR_C_FIRST_SCREEN,
                                                  .intake = intake.path(),
                                                  .environment = {},
                                                  .syslog = nullptr});
  const bool no_delay = kelvor::test_support::ReadTelnetUnits(
                            {.program = KELVOR_BINARY, .intake = intake.path(), .account = ""})
                            .no_delay;
  std::vector<double> program_times, floor_times;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      program_times.push_back(FirstScreen(program, model));
      floor_times.push_back(FirstScreen(floor, model));
    } else {
      floor_times.push_back(FirstScreen(floor, model));
      program_times.push_back(FirstScreen(program, model));
    }
  }
  const double program_median = Median(program_times);
  const double floor_median = Median(floor_times);
  std::printf(
      "first screen over telnet (socket unit NoDelay=%s), kelvor, %d calls: median %.1f ms, "
      "min %.1f ms\n",
      no_delay ? "yes" : "no", rounds, program_median, Minimum(program_times));
  std::printf(
      "first screen over telnet, the same bytes written at once by a C program, %d calls: "
      "median %.1f ms, min %.1f ms\n",
      rounds, floor_median, Minimum(floor_times));
  kelvor::bench::RecordGoal(
      "first screen over telnet, " + std::to_string(rounds) + " calls",
      "median " + kelvor::bench::Fixed(program_median, 1) + " ms, min " +
          kelvor::bench::Fixed(Minimum(program_times), 1) + " ms",
      "C program writing its bytes: median " + kelvor::bench::Fixed(floor_median, 1) + " ms, min " +
          kelvor::bench::Fixed(Minimum(floor_times), 1) + " ms",
      "at most " + kelvor::bench::Fixed(kGoalMillisecondsOverFloor, 0) + " ms over the C program",
      program_median <= floor_median + kGoalMillisecondsOverFloor);
  return 0;
}
