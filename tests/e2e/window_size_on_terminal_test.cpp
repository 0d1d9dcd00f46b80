#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "e2e/end_checks.h"
#include "e2e/terminal_types.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"

// The program in a window that is resized under it.
namespace kelvor::test_support {
namespace {

TEST(WindowSizeOnTerminalTest, TooSmallShowsANoticeAndTheScreenComesBackWhole) {
  ProgramOnTerminal run;
  const ScenarioOutcome start = RunScenario({});
  ASSERT_TRUE(run.ShowsModel(start.screen, 0));

  run.Resize(20, 60);
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) {
    return ShownText(shown).find("80") != std::string::npos;
  })) << "no notice naming the size needed:\n"
      << ShownText(run.screen());

  run.Resize(25, 80);
  EXPECT_TRUE(run.ShowsModel(start.screen, 0));
}

// What a resize costs: the bytes from the start screen to the screen after Right, with the
// resizes between. A resize that leaves the size as it was sends nothing; a burst of resizes
// is one repaint at most.
struct Resizes {
  const char* name;
  std::function<void(ProgramOnTerminal&)> resize;
};

std::size_t BytesToTheDropDown(const Resizes& resizes, std::size_t& start_bytes) {
  ProgramOnTerminal run;
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  start_bytes = run.session().bytes_received();
  resizes.resize(run);
  run.Send(TerminalBytes("Right"));
  const ScenarioOutcome moved = RunScenario(PcKeys("Right"));
  EXPECT_TRUE(run.ShowsModelAndCursor(moved.screen, moved.beeps)) << resizes.name;
  return run.session().bytes_received() - start_bytes;
}

TEST(WindowSizeOnTerminalTest, ResizesThatChangeNothingSendNothingAndABurstIsOneRepaint) {
  std::size_t start_bytes = 0;
  const std::size_t quiet = BytesToTheDropDown({"none", [](ProgramOnTerminal&) {}}, start_bytes);
  std::size_t ignored = 0;
  const std::size_t same_size = BytesToTheDropDown({"100 SIGWINCH at the same size",
                                                    [](ProgramOnTerminal& run) {
                                                      for (int i = 0; i < 100; ++i)
                                                        run.session().Signal(SIGWINCH);
                                                    }},
                                                   ignored);
  EXPECT_EQ(same_size, quiet);
  const std::size_t burst = BytesToTheDropDown({"50 resizes back and forth",
                                                [](ProgramOnTerminal& run) {
                                                  for (int i = 0; i < 25; ++i) {
                                                    run.Resize(30, 100);
                                                    run.Resize(25, 80);
                                                  }
                                                }},
                                               ignored);
  EXPECT_LT(burst, quiet + 2 * start_bytes) << "more than one repaint";
  EXPECT_GT(burst, quiet) << "no repaint after the window changed";
}

struct WindowSize {
  int rows, columns;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
  *out << size.rows << "x" << size.columns;
}

const char kNotice[] = "The window is too small: KELVOR needs 80 columns and 24 rows.";

// The notice alone on a cleared window, in the terminal's own colours: what is needed, what
// the window has, and the way out.
bool ShowsOnlyTheNotice(const VtermScreen& shown) {
  const std::string lines[] = {kNotice, "This one has " + std::to_string(shown.columns()) +
                                            " columns and " + std::to_string(shown.rows()) +
                                            " rows. Ctrl-C quits."};
  std::string expected;
  for (int row = 1; row <= shown.rows(); ++row) {
    std::string line = row <= 2 ? lines[row - 1] : "";
    line.resize(static_cast<std::size_t>(shown.columns()), ' ');
    expected += line + "\n";
  }
  if (ShownText(shown) != expected) return false;
  for (int row = 1; row <= shown.rows(); ++row) {
    for (int column = 1; column <= shown.columns(); ++column) {
      const TerminalCell cell = shown.CellAt(row, column);
      if (cell.foreground != -1 || cell.background != -1 || cell.bold || cell.blink) return false;
    }
  }
  return true;
}

class TooSmallNoticeTest : public ::testing::TestWithParam<std::tuple<WindowSize, TerminalType>> {};

TEST_P(TooSmallNoticeTest, KeysWaitUnderTheNoticeThenTakeEffectOnTheWholeScreen) {
  const auto& [size, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  ProgramOnTerminal run(setup.Options(), terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));

  run.Resize(size.rows, size.columns);
  EXPECT_TRUE(run.WaitFor(ShowsOnlyTheNotice)) << ShownText(run.screen());
  run.Send(TerminalBytes("Right"));

  run.Resize(25, 80);
  const ScenarioOutcome moved = RunScenario(PcKeys("Right"));
  EXPECT_TRUE(run.ShowsModelAndCursor(moved.screen, moved.beeps));
}

// Ctrl-C is the way out of the notice; the keys typed before it stay held, unused. From a field
// of the form, so the cursor has a shape of the program's to give back.
TEST_P(TooSmallNoticeTest, CtrlCEndsWithTheTerminalRestored) {
  const auto& [size, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  ProgramOnTerminal run(setup.Options(), terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.Send(TerminalBytes("Enter"));
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(PcKeys("Enter")).screen, 0));
  ASSERT_NE(LastCursorShapeSequence(run.session().output()), "");
  run.Resize(size.rows, size.columns);
  ASSERT_TRUE(run.WaitFor(ShowsOnlyTheNotice)) << ShownText(run.screen());
  run.Send(TerminalBytes("Right") + "\x03");

  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGINT})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.screen().CursorVisible());
  ExpectDefaultCursorShapeLeft(run.session().output());
}

INSTANTIATE_TEST_SUITE_P(JustTooSmall, TooSmallNoticeTest,
                         ::testing::Combine(::testing::Values(WindowSize{24, 79},
                                                              WindowSize{23, 80}),
                                            ::testing::ValuesIn(TerminalTypes())),
                         [](const auto& test_info) {
                           const WindowSize size = std::get<0>(test_info.param);
                           return std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                                  "_" + std::get<1>(test_info.param).name;
                         });

}  // namespace
}  // namespace kelvor::test_support
