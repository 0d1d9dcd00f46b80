#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/printer.h"
#include "console/program_end.h"
#include "e2e/end_checks.h"
#include "e2e/probes/fatal_report_run.h"
#include "e2e/terminal_types.h"
#include "support/program_on_terminal.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"
#include "support/terminal_output_check.h"

// The fatal report of an error nothing catches, through the program's terminal host on a
// pseudo-terminal: a probe program meets the error, the same run in-process gives the model.
namespace kelvor::test_support {
namespace {

// The probe's screen when it waits with no key left, or after the key when one is typed.
screen::Screen ProbeModel(bool key_typed) {
  ScriptedHost host(key_typed ? std::vector<std::string>{"x"} : std::vector<std::string>{});
  console::Console console(host);
  try {
    probes::RunUntilUncaughtError(console);
  } catch (const ScriptEnded&) {
  }
  return console.screen();
}

class FatalReportTest : public ::testing::TestWithParam<TerminalType> {};

TEST_P(FatalReportTest, ReportThenKeyPromptThenStatusOneWithTheTerminalBack) {
  const TerminalSetup setup(GetParam());
  PtyOptions options = setup.Options();
  options.binary = KELVOR_FATAL_REPORT_PROBE;
  ProgramOnTerminal run(options, GetParam().brights, GetParam().charset);

  const screen::Screen waiting = ProbeModel(false);
  ASSERT_EQ(TextAt(waiting, 7, 1, 80),
            "Device fault in line 0 of module KELVOR12 at address 0F3A:01C4" + std::string(18, ' '))
      << "the model itself";
  ASSERT_EQ(TextAt(waiting, 9, 1, 31), "Hit any key to return to system");
  ASSERT_TRUE(run.ShowsModelAndCursor(waiting, 0));

  const std::optional<ExitStatus> status = AnswerKeyPrompt(run, "x");
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = console::kExitFailure}))
      << Describe(*status);
  EXPECT_TRUE(run.ShowsModel(ProbeModel(true), 0)) << "the report stays";
  EXPECT_TRUE(run.screen().CursorVisible());
  ExpectDefaultCursorShapeLeft(run.session().output());
  EXPECT_EQ(run.screen().CursorRow(), 10) << "the shell prompt goes below the key prompt";
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_EQ(StrayControlBytes(run.session().output()), "");
}

INSTANTIATE_TEST_SUITE_P(EachTerminal, FatalReportTest, ::testing::ValuesIn(TerminalTypes()),
                         [](const ::testing::TestParamInfo<TerminalType>& test_info) {
                           return std::string(test_info.param.name);
                         });

}  // namespace
}  // namespace kelvor::test_support
