#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/online/online_session.h"
#include "console/key_strings.h"
#include "support/applicant_values.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"
#include "support/temp_directory.h"

// The program as a BBS's door: the form starts with the caller's name, the log names the
// node, and the closing screen waits for a key.
namespace kelvor {
namespace {

namespace keys = console::keys;
using test_support::FormKeys;
using test_support::RunOnlineScenario;
using test_support::TextAt;
using test_support::TextKeys;
using test_support::operator+;
using Keys = std::vector<std::string>;
using namespace std::chrono_literals;

const online::DoorCaller kCaller{.first_name = "Test", .last_name = "Caller", .node = 2};
const Keys kLeave = {keys::kLeft, keys::kEnter};

// The fields after the two names, each ended with Enter.
Keys OtherFields() {
  const std::vector<std::string> rest(test_support::kSmithValues.begin() + 2,
                                      test_support::kSmithValues.end());
  Keys typed;
  for (const std::string& value : rest) typed = typed + TextKeys(value) + Keys{keys::kEnter};
  return typed;
}

Keys Backspaces(int count) {
  return Keys(static_cast<std::size_t>(count), keys::kBackspace);
}

test_support::OnlineOutcome RunDoor(const Keys& keys, const std::string& intake,
                                    std::chrono::milliseconds idle_limit = 15min) {
  return RunOnlineScenario(keys, intake, idle_limit, {}, kCaller);
}

TEST(DoorScenarioTest, TheFormStartsWithTheCallersNameAndTheOtherFieldsEmpty) {
  const test_support::TempDirectory intake;
  const std::string shade = "\xe2\x96\x91";
  std::string shaded_field;
  for (int i = 0; i < 31; ++i) shaded_field += shade;
  const auto first = RunDoor(Keys{keys::kEnter}, intake.path());
  EXPECT_EQ(TextAt(first.run.screen, 7, 34, 5), "Test" + shade);
  EXPECT_EQ(first.run.screen.Column(), 38) << "editing at the name's end";
  const auto second = RunDoor(Keys{keys::kEnter, keys::kEnter}, intake.path());
  EXPECT_EQ(TextAt(second.run.screen, 8, 34, 7), "Caller" + shade);
  const auto third = RunDoor(Keys{keys::kEnter, keys::kEnter, keys::kEnter}, intake.path());
  EXPECT_EQ(TextAt(third.run.screen, 9, 34, 31), shaded_field) << "the street starts empty";
}

TEST(DoorScenarioTest, TheNamesAreTakenAsTheyStandOrAsEdited) {
  struct Case {
    const char* how;
    Keys names;
    const char* file;
    const char* first_line;
  };
  const Case cases[] = {
      {"as they stand",
       {keys::kEnter, keys::kEnter},
       "CALLER.APP",
       "<YOURNET> Application for Test Caller\r\n"},
      {"edited",
       Backspaces(4) + TextKeys("John") + Keys{keys::kEnter} + Backspaces(6) + TextKeys("Smith") +
           Keys{keys::kEnter},
       "SMITH.APP", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const test_support::TempDirectory intake;
    const auto outcome =
        RunDoor(Keys{keys::kEnter} + c.names + OtherFields() + Keys{"y"} + kLeave + Keys{"x"},
                intake.path());
    EXPECT_TRUE(outcome.run.ended);
    EXPECT_EQ(outcome.run.status, 0);
    const auto files = intake.Entries();
    ASSERT_EQ(files.count(c.file), 1u);
    if (c.first_line == nullptr) {
      EXPECT_EQ(files.at(c.file), test_support::ReadFixture("SMITH.APP"));
    } else {
      EXPECT_TRUE(files.at(c.file).starts_with(c.first_line)) << files.at(c.file);
    }
    ASSERT_EQ(outcome.logged.size(), 1u);
    EXPECT_EQ(outcome.logged[0].node, 2);
  }
}

TEST(DoorScenarioTest, TheClosingScreenWaitsForAKeyWithinTheIdleLimit) {
  const test_support::TempDirectory intake;
  const auto waiting = RunDoor(kLeave, intake.path());
  EXPECT_FALSE(waiting.run.ended) << "the BBS would clear the closing screen at once";
  EXPECT_EQ(TextAt(waiting.run.screen, 13, 18, 47),
            "   No application was sent: none was confirmed.");
  EXPECT_EQ(TextAt(waiting.run.screen, 21, 18, 38), "   Press any key to return to the BBS.");

  const auto answered = RunDoor(kLeave + Keys{"x"}, intake.path());
  EXPECT_TRUE(answered.run.ended);
  EXPECT_EQ(answered.run.status, 0);
  EXPECT_EQ(test_support::ScreenDifference(waiting.run.screen, answered.run.screen), "")
      << "the key changes nothing on the screen";

  const auto idle = RunDoor(kLeave + Keys{test_support::PauseOf(15min)}, intake.path());
  EXPECT_TRUE(idle.run.ended);
  EXPECT_EQ(TextAt(idle.run.screen, 12, 18, 29), "   so this session has ended.");
}

// A door's BBS clears the screen once the door ends: the notice that no application can be
// taken waits for a key.
TEST(DoorScenarioTest, AFolderThatTakesNoApplicationSaysSoUntilAKey) {
  const test_support::TempDirectory parent;
  const std::string missing = parent.path() + "/missing";
  const auto waiting = RunDoor({}, missing);
  EXPECT_FALSE(waiting.run.ended);
  EXPECT_EQ(TextAt(waiting.run.screen, 11, 18, 53),
            "   The echo coordinator cannot take applications now.");
  EXPECT_EQ(TextAt(waiting.run.screen, 21, 18, 38), "   Press any key to return to the BBS.");
  const auto ended = RunDoor(Keys{" "}, missing);
  EXPECT_TRUE(ended.run.ended);
  EXPECT_EQ(ended.run.status, 1);
  ASSERT_TRUE(ended.ending_error.has_value());
  EXPECT_EQ(ended.ending_error->cause,
            "cannot take applications into " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace kelvor
