#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"

// The terminal's stop signals under a job-control shell (a probe of one job): while the
// program is stopped the terminal is the user's, as it was before; continued, the program
// takes it back and shows its screen again.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

// The row on which the text shows, 0 if none.
int RowShowing(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= screen.columns(); ++column) line += screen.TextAt(row, column);
    if (line.find(text) != std::string::npos) return row;
  }
  return 0;
}

// What is written on the row from its first column on shows in the terminal's own colours
// and plain.
::testing::AssertionResult ShowsPlain(const VtermScreen& screen, int row, std::size_t length) {
  for (int column = 1; column <= static_cast<int>(length); ++column) {
    const TerminalCell cell = screen.CellAt(row, column);
    if (cell.foreground != -1 || cell.background != -1 || cell.bold || cell.blink) {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << column << " shows in colours " << cell.foreground
             << " on " << cell.background << (cell.bold ? ", bold" : "")
             << (cell.blink ? ", blinking" : "");
    }
  }
  return ::testing::AssertionSuccess();
}

struct StopCase {
  int signal_number;
  // Keys to the place it is stopped in (the menu with no cursor, or a field with the cursor
  // in a shape of the program's), then keys typed after it continues.
  const char* to_place;
  const char* after;
};

std::string Name(const StopCase& c) {
  return std::string("Sig") + sigabbrev_np(c.signal_number) +
         (*c.to_place == '\0' ? "OnTheMenu" : "InAField");
}

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << Name(c);
}

std::vector<std::string> PcKeysOf(const StopCase& c, bool with_after) {
  return PcKeys(std::string(c.to_place) + (with_after ? std::string(" ") + c.after : ""));
}

class StopSignalTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignalTest, TheTerminalIsTheUsersWhileStoppedAndTheProgramsAgainWhenContinued) {
  const StopCase& c = GetParam();
  PtyOptions options;
  options.binary = KELVOR_JOB_CONTROL_PROBE;
  options.arguments = {KELVOR_BINARY};
  ProgramOnTerminal run(options);
  ExpectRunningRaw(run);
  run.Send(TerminalBytes(c.to_place));
  const screen::Screen at_place = RunScenario(PcKeysOf(c, false)).screen;
  ASSERT_TRUE(run.ShowsModelAndCursor(at_place, 0));
  const TerminalCursorShape program_shape = run.screen().CursorShape();
  ASSERT_EQ(program_shape == TerminalCursorShape::kUnderline, *c.to_place != '\0')
      << "the test's own premise: the field's cursor shape";

  // As `kill -TSTP` (or TTIN, TTOU) to the job; Ctrl-Z is a key in raw mode.
  run.session().SignalForeground(c.signal_number);
  const std::string report = std::string("[1]+  Stopped by SIG") + sigabbrev_np(c.signal_number);
  ASSERT_TRUE(run.WaitFor([&](const VtermScreen& shown) { return RowShowing(shown, report) != 0; }))
      << "the shell does not report the program stopped by its signal";
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.screen().CursorVisible()) << "the cursor is still hidden";
  EXPECT_EQ(run.screen().CursorShape(), TerminalCursorShape::kBlock)
      << "the cursor keeps its shape";
  EXPECT_TRUE(ShowsPlain(run.screen(), RowShowing(run.screen(), report), report.size()))
      << "the shell writes in the program's attributes";

  // The user's "fg": the shell reads it as a line, so cooked modes are needed to get here.
  run.Send("fg\r");
  EXPECT_TRUE(run.ShowsModelAndCursor(at_place, 0)) << "the screen is not shown again";
  EXPECT_EQ(run.screen().CursorShape(), program_shape);
  ExpectRawModes(run.session().CurrentModes());
  run.Send(TerminalBytes(c.after));  // in cooked modes they would wait for a line's end
  EXPECT_TRUE(run.ShowsModelAndCursor(RunScenario(PcKeysOf(c, true)).screen, 0))
      << "the keys are not taken";

  run.session().SignalForeground(SIGTERM);
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  // The shell's status is the program's.
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalStops, StopSignalTest,
    ::testing::Values(StopCase{SIGTSTP, "", "Down"}, StopCase{SIGTSTP, "Enter", "a z"},
                      StopCase{SIGTTIN, "Enter", "a z"}, StopCase{SIGTTOU, "Enter", "a z"}),
    [](const ::testing::TestParamInfo<StopCase>& test_info) { return Name(test_info.param); });

}  // namespace
}  // namespace kelvor::test_support
