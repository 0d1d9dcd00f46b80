#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <termios.h>

#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"

// How the built program ends on a real terminal and what it leaves behind.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

constexpr auto kEndBound = 5s;

// Started, drawn, and the terminal in raw mode: a restore that did nothing would be seen.
void ExpectRunningRaw(ProgramOnTerminal& run) {
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const std::optional<termios> modes = run.session().CurrentModes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(modes->c_lflag & (ICANON | ECHO | ISIG), 0u) << "the terminal is not in raw mode";
}

class ExitKeysTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExitKeysTest, EndWithStatusZeroAndGiveTheTerminalBack) {
  ProgramOnTerminal run;
  ExpectRunningRaw(run);
  run.Send(TerminalBytes(GetParam()));
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);

  const ScenarioOutcome model = RunScenario(PcKeys(GetParam()));
  ASSERT_TRUE(model.ended);
  EXPECT_TRUE(run.ShowsModel(model.screen, model.beeps)) << "the last screen stays";
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) { return shown.CursorVisible(); }))
      << "the cursor is still hidden";
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
}

// Enter on the Exit item of the first drop-down, and on the Exit title.
INSTANTIATE_TEST_SUITE_P(ExitItemAndTitle, ExitKeysTest,
                         ::testing::Values("Down Enter", "Left Enter"),
                         [](const ::testing::TestParamInfo<std::string>& test_info) {
                           return test_info.param == "Down Enter" ? "ExitItem" : "ExitTitle";
                         });

struct AbruptEnd {
  const char* name;
  std::function<void(PtySession&)> cause;
  int signal_number;    // the death an exit status of 128 + it stands for
  bool terminal_stays;  // the terminal survives, so its modes and cursor can be read after
};

void PrintTo(const AbruptEnd& c, std::ostream* out) {
  *out << c.name;
}

class AbruptEndTest : public ::testing::TestWithParam<AbruptEnd> {};

TEST_P(AbruptEndTest, EndsPromptlyWithAFailureStatus) {
  const AbruptEnd& c = GetParam();
  ProgramOnTerminal run;
  ExpectRunningRaw(run);
  run.Send(TerminalBytes("Right"));  // at a drop-down menu
  const ScenarioOutcome at_menu = RunScenario(PcKeys("Right"));
  ASSERT_TRUE(run.ShowsModel(at_menu.screen, at_menu.beeps));

  c.cause(run.session());
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  const bool failed_exit = status->exited && status->code != 0;
  const bool killed_by_it = !status->exited && status->signal == c.signal_number;
  EXPECT_TRUE(failed_exit || killed_by_it) << Describe(*status);
  if (status->exited) {
    EXPECT_EQ(status->code, 128 + c.signal_number);
  }

  if (!c.terminal_stays) return;
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) { return shown.CursorVisible(); }))
      << "the cursor is still hidden";
}

INSTANTIATE_TEST_SUITE_P(
    AtAMenu, AbruptEndTest,
    ::testing::Values(AbruptEnd{"Hangup", [](PtySession& s) { s.Hangup(); }, SIGHUP, false},
                      AbruptEnd{"SigHup", [](PtySession& s) { s.Signal(SIGHUP); }, SIGHUP, true},
                      AbruptEnd{"SigTerm", [](PtySession& s) { s.Signal(SIGTERM); }, SIGTERM,
                                true}),
    [](const ::testing::TestParamInfo<AbruptEnd>& test_info) {
      return std::string(test_info.param.name);
    });

}  // namespace
}  // namespace kelvor::test_support
