#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/emulation.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"

// The terminal stops taking the program's output (its reader has stopped reading: a slow or
// frozen link) while the program has bytes for it. The program waits for it without ending
// the session, and an ending signal still ends it at once.
namespace kelvor::test_support {
namespace {

// What the program has to send when the terminal stops: the screen's change after a key, or
// the bell of a key refused (the screen unchanged), which goes to the standard output.
enum class Output { kScreen, kBell };

struct StallCase {
  Output output;
  bool nonblocking_description;  // O_NONBLOCK left on the terminal's shared file description
  int signal_number;             // sent while the output waits; 0: the terminal takes bytes again
};

std::string Name(const StallCase& c) {
  std::string name = c.output == Output::kScreen ? "Screen" : "Bell";
  name += c.nonblocking_description ? "OnANonBlockingDescription" : "OnABlockingDescription";
  return name + (c.signal_number == 0 ? "ThenTakenAgain"
                                      : std::string("ThenSig") + sigabbrev_np(c.signal_number));
}

void PrintTo(const StallCase& c, std::ostream* out) {
  *out << Name(c);
}

// Every way out the program has for its bytes, with the description blocking or not, each
// way the stall ends.
std::vector<StallCase> StallCases() {
  std::vector<StallCase> cases;
  for (const Output output : {Output::kScreen, Output::kBell}) {
    for (const bool nonblocking : {false, true}) {
      for (const int signal_number : {0, SIGTERM, SIGHUP}) {
        cases.push_back({output, nonblocking, signal_number});
      }
    }
  }
  return cases;
}

class StalledTerminalTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledTerminalTest, WaitsForTheTerminalAndEndsAtOnceOnASignal) {
  if (const std::string why = NotUnderEmulator(
          "what /proc/PID/syscall shows of the program is the emulator's own host system call");
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  const StallCase& c = GetParam();
  PtyOptions options;
  options.nonblocking_terminal = c.nonblocking_description;
  ProgramOnTerminal run(options);
  ExpectRunningRaw(run);
  PtySession& session = run.session();

  session.StopOutput();
  // Down moves to the Exit item of the first drop-down; "a" is no key of the menu's.
  const std::string key = c.output == Output::kScreen ? "Down" : "a";
  run.Send(TerminalBytes(key));
  std::optional<int> waiting;
  ASSERT_TRUE(session.WaitUntil(
      [&] {
        waiting = session.WaitingToWriteTo();
        return waiting.has_value() || session.WaitForExit(std::chrono::milliseconds(0));
      },
      ProgramOnTerminal::kWaitBound))
      << "the program neither waits for the terminal nor ends";
  if (const std::optional<ExitStatus> status = session.WaitForExit(std::chrono::milliseconds(0))) {
    FAIL() << "ended with " << Describe(*status) << " instead of waiting for the terminal";
  }
  if (c.output == Output::kBell) {
    EXPECT_EQ(*waiting, STDOUT_FILENO) << "not the bell that waits";
  }

  if (c.signal_number != 0) {
    session.Signal(c.signal_number);
    const std::optional<ExitStatus> status = session.WaitForExit(ProgramOnTerminal::kWaitBound);
    ASSERT_TRUE(status.has_value()) << "still running: the signal waits for the terminal";
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + c.signal_number}))
        << Describe(*status);
    // The bytes that could not go are dropped; the modes are given back all the same.
    ExpectSameModes(session.ModesAtStart(), session.CurrentModes());
    return;
  }

  session.ResumeOutput();
  const ScenarioOutcome model = RunScenario(PcKeys(key));
  EXPECT_TRUE(run.ShowsModel(model.screen, model.beeps)) << "the waiting output did not come";
  run.Send(TerminalBytes(c.output == Output::kScreen ? "Enter" : "Left Enter"));
  const std::optional<ExitStatus> status = session.WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  ExpectSameModes(session.ModesAtStart(), session.CurrentModes());
}

INSTANTIATE_TEST_SUITE_P(EachOutputAndEnd, StalledTerminalTest, ::testing::ValuesIn(StallCases()),
                         [](const ::testing::TestParamInfo<StallCase>& test_info) {
                           return Name(test_info.param);
                         });

}  // namespace
}  // namespace kelvor::test_support
