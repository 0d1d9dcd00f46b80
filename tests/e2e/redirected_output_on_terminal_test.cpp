#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/temp_directory.h"

// The standard output redirected, the screen on the controlling terminal (/dev/tty): the
// program runs there as usual, and what it writes to the standard output (the bell) goes
// where that leads, or is lost where it leads nowhere.
namespace kelvor::test_support {
namespace {

struct RedirectCase {
  const char* name;
  StandardOutput standard_output;
};

void PrintTo(const RedirectCase& c, std::ostream* out) {
  *out << c.name;
}

class RedirectedOutputTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectedOutputTest, RunsOnTheTerminalAndEndsCleanly) {
  const RedirectCase& c = GetParam();
  TempDirectory directory;
  PtyOptions options;
  options.standard_output = c.standard_output;
  options.standard_output_file = directory.path() + "/standard-output";
  ProgramOnTerminal run(options);
  ExpectRunningRaw(run);

  // A key refused (its bell to the standard output), then one that moves: the program goes on.
  run.Send(TerminalBytes("a Down"));
  const ScenarioOutcome model = RunScenario(PcKeys("a Down"), {}, /*stdout_is_screen=*/false);
  ASSERT_EQ(model.beeps, 1) << "the model itself";
  EXPECT_TRUE(run.ShowsModelAndCursor(model.screen, 0)) << "a bell on the terminal, or no move";
  run.Send(TerminalBytes("Enter"));
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.screen().CursorVisible()) << "the cursor is still hidden";
  ExpectDefaultCursorShapeLeft(run.session().output());

  if (c.standard_output == StandardOutput::kFile) {
    const ScenarioOutcome whole = RunScenario(PcKeys("a Down Enter"), {}, false);
    ASSERT_TRUE(whole.ended) << "the model itself";
    EXPECT_EQ(ReadFileBytes(options.standard_output_file),
              std::string(static_cast<std::size_t>(whole.beeps), '\a') + whole.standard_output)
        << "the file holds more than the bell";
  }
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutputs, RedirectedOutputTest,
    ::testing::Values(RedirectCase{"ToAFile", StandardOutput::kFile},
                      // As `kelvor | true`: the bell's write fails (EPIPE, and SIGPIPE).
                      RedirectCase{"ToAPipeWithoutReader", StandardOutput::kClosedPipe}),
    [](const ::testing::TestParamInfo<RedirectCase>& test_info) {
      return std::string(test_info.param.name);
    });

}  // namespace
}  // namespace kelvor::test_support
