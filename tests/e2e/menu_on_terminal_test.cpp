#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"

// The menus of the built program on a pseudo-terminal, as a terminal emulator shows them,
// against the screen model the same keys give in-process.
namespace kelvor::test_support {
namespace {

// The key sequences that lead to each menu state.
const std::vector<std::string> kWaysToEachState = {"", "Down", "Right", "Right Down", "Left"};

std::vector<std::string> MoveSequences() {
  std::set<std::string> sequences;
  for (const std::string& way : kWaysToEachState) {
    for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
      sequences.insert(way.empty() ? arrow : way + " " + arrow);
    }
  }
  // Longer walks: each redraw drawn over the one before.
  for (const char* walk : {"Right Right Left", "Right Down Left", "Right Down Up", "Left Left Down",
                           "Down Up Down Right Down Left Left Right Right Up Left"}) {
    sequences.insert(walk);
  }
  return {sequences.begin(), sequences.end()};
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
}

TEST(MenuOnTerminalTest, StartShowsTheMainScreenWithTheCursorHidden) {
  ProgramOnTerminal run;
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  EXPECT_FALSE(run.screen().CursorVisible());
}

class MenuMoveTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MenuMoveTest, ShowsTheModelsScreenAndBells) {
  // A letter after the moves beeps in every state: once its bell is in, everything the
  // moves drew has come, even when the moves end on a screen seen before.
  const std::string keys = GetParam() + " z";
  const ScenarioOutcome model = RunScenario(PcKeys(keys));
  ProgramOnTerminal run;
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.Send(TerminalBytes(keys));
  EXPECT_TRUE(run.ShowsModel(model.screen, model.beeps));
}

INSTANTIATE_TEST_SUITE_P(EveryArrowInEveryState, MenuMoveTest, ::testing::ValuesIn(MoveSequences()),
                         CaseName);

struct RejectedKey {
  const char* way;  // keys to the state
  const char* key;
};

void PrintTo(const RejectedKey& c, std::ostream* out) {
  *out << '"' << c.way << "\" then " << c.key;
}

class RejectedKeyTest : public ::testing::TestWithParam<RejectedKey> {};

TEST_P(RejectedKeyTest, BeepsOnceAndChangesNothing) {
  const RejectedKey& c = GetParam();
  const ScenarioOutcome before = RunScenario(PcKeys(c.way));
  ProgramOnTerminal run;
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.Send(TerminalBytes(c.way));
  ASSERT_TRUE(run.ShowsModel(before.screen, before.beeps));
  run.Send(TerminalBytes(c.key));
  EXPECT_TRUE(run.ShowsModel(before.screen, before.beeps + 1));
}

// Esc alone is Esc only once the escape timeout has passed; F1 is a three-byte sequence.
INSTANTIATE_TEST_SUITE_P(MenuStates, RejectedKeyTest,
                         ::testing::Values(RejectedKey{"", "Esc"}, RejectedKey{"", "a"},
                                           RejectedKey{"", "Q"}, RejectedKey{"", "F1"},
                                           RejectedKey{"Down", "F1"}, RejectedKey{"Right", "Esc"},
                                           RejectedKey{"Right Down", "Esc"},
                                           RejectedKey{"Left", "F1"}, RejectedKey{"Left", "a"}),
                         [](const ::testing::TestParamInfo<RejectedKey>& test_info) {
                           std::string name =
                               std::string(test_info.param.way) + "_then_" + test_info.param.key;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name[0] == '_' ? "Start" + name : name;
                         });

}  // namespace
}  // namespace kelvor::test_support
