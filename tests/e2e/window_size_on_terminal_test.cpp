#include <gtest/gtest.h>

#include <string>
#include <tuple>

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

struct WindowSize {
  int rows, columns;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
  *out << size.rows << "x" << size.columns;
}

const char kNotice[] = "The window is too small: KELVOR needs 80 columns and 24 rows.";

// The notice alone on a cleared window, in the terminal's own colours.
bool ShowsOnlyTheNotice(const VtermScreen& shown) {
  std::string expected = kNotice;
  expected.resize(static_cast<std::size_t>(shown.columns()), ' ');
  expected += "\n";
  for (int row = 2; row <= shown.rows(); ++row) {
    expected += std::string(static_cast<std::size_t>(shown.columns()), ' ') + "\n";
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
