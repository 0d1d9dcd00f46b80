#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_strings.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace kelvor {
namespace {

using screen::Screen;
using test_support::AllColoured;
using test_support::ColourAt;
using test_support::TextAt;

const std::string kF1 = console::keys::Extended(console::keys::scan::kF1);

using test_support::RunScenario;

// The menu state the screen shows, read from the highlight colours.
std::string ShownState(const Screen& s) {
  if (TextAt(s, 5, 50, 15) == " Entering Info ") return "EntryForm";
  if (TextAt(s, 21, 26, 29) == "   Press any key to continue.") return "EchoListPage";
  const bool info = ColourAt(s, 2, 5) == "1/3";
  const bool echos = ColourAt(s, 2, 35) == "1/3";
  const bool exit = ColourAt(s, 2, 58) == "1/3";
  if (info + echos + exit != 1) return "no single highlighted title";
  if (info && ColourAt(s, 4, 6) == "1/7" && ColourAt(s, 5, 6) == "3/0") return "BeginItem";
  if (info && ColourAt(s, 5, 6) == "1/7" && ColourAt(s, 4, 6) == "3/0") return "ExitItem";
  if (echos && ColourAt(s, 4, 36) == "1/7" && ColourAt(s, 5, 36) == "3/0") return "ViewEchoItem";
  if (echos && ColourAt(s, 5, 36) == "1/7" && ColourAt(s, 4, 36) == "3/0") return "PrintEchoItem";
  if (exit && TextAt(s, 4, 1, 78) == TextAt(s, 9, 1, 78)) return "ExitTitle";
  return "unrecognised";
}

const std::vector<std::pair<std::string, std::vector<std::string>>> kWaysToEachState = {
    {"BeginItem", {}},
    {"ExitItem", {console::keys::kDown}},
    {"ViewEchoItem", {console::keys::kRight}},
    {"PrintEchoItem", {console::keys::kRight, console::keys::kDown}},
    {"ExitTitle", {console::keys::kLeft}},
};

TEST(MenuScenarioTest, EveryKeyOfEveryState) {
  constexpr const char* kBeep = "beep";
  constexpr const char* kEnd = "end";
  constexpr const char* kNoPrinter = "no printer";
  struct Row {
    const char* state;
    const char *up, *down, *left, *right, *enter;
  };
  // The tests' console has no printer: printing ends with the report of error 68.
  const Row table[] = {
      {"BeginItem", kBeep, "ExitItem", "ExitTitle", "ViewEchoItem", "EntryForm"},
      {"ExitItem", "BeginItem", kBeep, "ExitTitle", "ViewEchoItem", kEnd},
      {"ViewEchoItem", kBeep, "PrintEchoItem", "BeginItem", "ExitTitle", "EchoListPage"},
      {"PrintEchoItem", "ViewEchoItem", kBeep, "BeginItem", "ExitTitle", kNoPrinter},
      {"ExitTitle", kBeep, kBeep, "ViewEchoItem", "BeginItem", kEnd},
  };
  for (const Row& row : table) {
    std::vector<std::string> prefix;
    for (const auto& [name, keys] : kWaysToEachState) {
      if (name == row.state) prefix = keys;
    }
    const test_support::ScenarioOutcome before = RunScenario(prefix);
    ASSERT_EQ(ShownState(before.screen), row.state);
    const std::pair<std::string, const char*> moves[] = {
        {console::keys::kUp, row.up},
        {console::keys::kDown, row.down},
        {console::keys::kLeft, row.left},
        {console::keys::kRight, row.right},
        {console::keys::kEnter, row.enter},
        {console::keys::kEsc, kBeep},
        {"a", kBeep},
        {"H", kBeep},
        {kF1, kBeep},
        {" ", kBeep},
        {console::keys::kCtrlC, kBeep},
    };
    for (const auto& [key, expected] : moves) {
      SCOPED_TRACE(std::string(row.state) + " + key " +
                   (key[0] == '\0' ? "ext " + std::to_string(static_cast<unsigned char>(key[1]))
                                   : std::to_string(static_cast<unsigned char>(key[0]))));
      std::vector<std::string> keys = prefix;
      keys.push_back(key);
      const test_support::ScenarioOutcome after = RunScenario(keys);
      if (std::string(expected) == kBeep) {
        EXPECT_EQ(after.beeps, 1);
        EXPECT_FALSE(after.ended);
        EXPECT_EQ(test_support::ScreenDifference(before.screen, after.screen), "")
            << "a refused key changes nothing";
      } else if (std::string(expected) == kEnd) {
        EXPECT_TRUE(after.ended);
        EXPECT_EQ(after.status, 0);
        EXPECT_EQ(after.beeps, 0);
        EXPECT_EQ(TextAt(after.screen, 10, 18, 30), "        Thank you for joining ");
      } else if (std::string(expected) == kNoPrinter) {
        EXPECT_TRUE(after.ended);
        EXPECT_EQ(after.status, 1);
        EXPECT_EQ(TextAt(after.screen, 6, 1, 26), "Unexpected error code  68 ")
            << "below the drop-down, where its drawing left the cursor";
      } else {
        EXPECT_EQ(after.beeps, 0);
        EXPECT_EQ(ShownState(after.screen), expected);
      }
    }
  }
}

TEST(MenuScenarioTest, MainScreenMatchesItsFixture) {
  const test_support::ScenarioOutcome run = RunScenario({});
  const std::string expected = test_support::ReadFixture("main_screen.txt");
  const std::string actual = test_support::ScreenFixture(run.screen);
  EXPECT_EQ(actual, expected) << "actual screen written to "
                              << test_support::WriteActualFixture("main_screen.txt", run.screen);
  // The layout, checked independently of the fixture.
  const Screen& s = run.screen;
  EXPECT_EQ(TextAt(s, 1), std::string(80, ' '));
  EXPECT_EQ(TextAt(s, 2, 5, 17), " Enter Your Info ");
  EXPECT_TRUE(AllColoured(s, 2, 5, 17, "1/3"));
  EXPECT_EQ(TextAt(s, 2, 35, 7), " Echos ");
  EXPECT_TRUE(AllColoured(s, 2, 35, 7, "3/0"));
  EXPECT_EQ(TextAt(s, 2, 58, 6), " Exit ");
  EXPECT_TRUE(AllColoured(s, 2, 58, 6, "3/0"));
  EXPECT_EQ(
      TextAt(s, 3, 1, 4) + TextAt(s, 3, 16, 63), std::string("════") + [] {
        std::string rule;
        for (int i = 0; i < 63; ++i) rule += "═";
        return rule;
      }());
  EXPECT_TRUE(AllColoured(s, 3, 16, 63, "1/0"));
  EXPECT_EQ(TextAt(s, 3, 5, 11), "╒═════════╕");
  EXPECT_EQ(TextAt(s, 4, 5, 11), "│ Begin   │");
  EXPECT_TRUE(AllColoured(s, 4, 6, 9, "1/7"));
  EXPECT_EQ(TextAt(s, 5, 5, 11), "│ Exit    │");
  EXPECT_TRUE(AllColoured(s, 5, 6, 9, "3/0"));
  EXPECT_EQ(TextAt(s, 6, 5, 11), "╘═════════╛");
  EXPECT_TRUE(AllColoured(s, 6, 5, 11, "11/0"));
  EXPECT_EQ(TextAt(s, 12, 27, 23), " <YOURNET> Application ");
  EXPECT_TRUE(AllColoured(s, 12, 27, 23, "0/7"));
  EXPECT_EQ(TextAt(s, 13, 32, 13), "  Generator  ");
  EXPECT_EQ(TextAt(s, 22, 16, 30), " KELVOR Application Creator - ");
  EXPECT_TRUE(AllColoured(s, 23, 1, 78, "7/0"));
  EXPECT_EQ(TextAt(s, 23, 1, 1), "▒");
  EXPECT_EQ(TextAt(s, 23, 79, 2), "  ") << "columns 79 and 80 keep the clear";
  EXPECT_EQ(TextAt(s, 24), std::string(80, ' '));
  EXPECT_EQ(TextAt(s, 25), std::string(80, ' '));
}

TEST(MenuScenarioTest, RightThreeTimesComesBackToBegin) {
  const test_support::ScenarioOutcome run =
      RunScenario({console::keys::kRight, console::keys::kRight, console::keys::kRight});
  EXPECT_EQ(ShownState(run.screen), "BeginItem");
  EXPECT_EQ(run.beeps, 0);
  ASSERT_EQ(run.screens_at_waits.size(), 4u);
  EXPECT_EQ(ShownState(run.screens_at_waits[1]), "ViewEchoItem");
  EXPECT_EQ(ShownState(run.screens_at_waits[2]), "ExitTitle");
}

TEST(MenuScenarioTest, WhatEachMoveRedraws) {
  // Left from Begin: the drop-down disappears under the rule and rows 4-9 of shade.
  const test_support::ScenarioOutcome exit_title = RunScenario({console::keys::kLeft});
  for (int row = 4; row <= 9; ++row) {
    EXPECT_EQ(TextAt(exit_title.screen, row, 1, 78), TextAt(exit_title.screen, 10, 1, 78)) << row;
  }
  EXPECT_EQ(TextAt(exit_title.screen, 12, 27, 23), " <YOURNET> Application ")
      << "the title block is not touched";

  // Left from the Exit title opens Echos; no highlighted Exit title is left.
  const test_support::ScenarioOutcome echos =
      RunScenario({console::keys::kLeft, console::keys::kLeft});
  EXPECT_TRUE(AllColoured(echos.screen, 2, 58, 6, "3/0"));
  EXPECT_EQ(TextAt(echos.screen, 3, 35, 20), "╒══════════════════╕");
  EXPECT_EQ(TextAt(echos.screen, 4, 36, 18), " View Echo List   ");
  EXPECT_EQ(TextAt(echos.screen, 5, 36, 18), " Print Echo List  ");

  // Left from the Echos drop-down redraws the whole main screen, title block included,
  // even where the Exit title's rows had covered it.
  const test_support::ScenarioOutcome main =
      RunScenario({console::keys::kRight, console::keys::kDown, console::keys::kLeft});
  EXPECT_EQ(test_support::ScreenDifference(RunScenario({}).screen, main.screen), "");

  // Exit selected, then the colour is left at 7/0 for whoever prints next.
  const test_support::ScenarioOutcome exit_item = RunScenario({console::keys::kDown});
  EXPECT_EQ(exit_item.screen.Foreground(), 7);
  EXPECT_EQ(exit_item.screen.Background(), 0);
}

TEST(MenuScenarioTest, BeepInExitTitleLeavesEnterWorking) {
  const test_support::ScenarioOutcome run = RunScenario(
      {console::keys::kLeft, console::keys::kUp, console::keys::kDown, console::keys::kEnter});
  EXPECT_EQ(run.beeps, 2);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace kelvor
