#include <gtest/gtest.h>

#include <string>

#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"

// The program in a window that is resized under it.
namespace kelvor::testing {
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

}  // namespace
}  // namespace kelvor::testing
