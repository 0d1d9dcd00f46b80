#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/key_strings.h"
#include "devices/cups_printer.h"
#include "network/network_profile.h"
#include "support/cups_server.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace kelvor {
namespace {

using test_support::ColourAt;
using test_support::RunScenarioWithPrinter;
using test_support::TextAt;
using Keys = std::vector<std::string>;
using test_support::operator+;

const Keys kPrint = {console::keys::kRight, console::keys::kDown, console::keys::kEnter};

const std::string kCheckPrinter = "Please check that the printer is on, and press Enter.";
const std::string kPutPaper = "Please put paper in the printer and press Enter.";
const std::string kNotice = "           Press any key to continue.";

// The rows on which a text stood at any key wait, with its colour, as "row:colour".
std::vector<std::string> WhereShown(const test_support::ScenarioOutcome& outcome,
                                    const std::string& text) {
  std::vector<std::string> places;
  for (const auto& screen : outcome.screens_at_waits) {
    for (int row = 1; row <= 25; ++row) {
      if (TextAt(screen, row, 1, static_cast<int>(text.size())) != text) continue;
      const std::string place = std::to_string(row) + ":" + ColourAt(screen, row, 1);
      if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
  }
  return places;
}

class PrintScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.AddPrinter("echoes");
    server_.SetDefault("echoes");
  }
  test_support::CupsServer server_;
  // Named as the program names it: the test build's profile has no network name.
  devices::CupsPrinter printer_{network::PrintOutTitle(network::BuiltInProfile().settings),
                                server_.socket_path()};
};

TEST_F(PrintScenarioTest, PrintOutArrivesThenTheNoticeBox) {
  const auto outcome = RunScenarioWithPrinter(kPrint, printer_);
  EXPECT_EQ(outcome.beeps, 0);
  EXPECT_EQ(TextAt(outcome.screen, 10, 18, static_cast<int>(kNotice.size())), kNotice);
  EXPECT_EQ(TextAt(outcome.screen, 4, 5, 1), "╒");
  EXPECT_EQ(TextAt(outcome.screen, 11, 75, 1), "╛");
  ASSERT_TRUE(test_support::WaitFor([&] { return server_.AllJobsEnded(); }));
  const auto jobs = server_.PrintedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.begin()->second.title, "Echo list");
  EXPECT_EQ(jobs.begin()->second.format, "text/plain;charset=utf-8");
  EXPECT_EQ(jobs.begin()->second.bytes,
            " NET_FOOD          Cooking and Eating\r\n"
            " NET_FRONT         Front Door Technical Help\r\n");
}

TEST_F(PrintScenarioTest, PausedPrinterPromptsInRedForEachLineThenGoesOn) {
  server_.Pause("echoes");
  const auto outcome =
      RunScenarioWithPrinter(kPrint + Keys{console::keys::kEnter, console::keys::kEnter}, printer_);
  // Below the drop-down, each after an empty line, red on the colour the drop-down left.
  EXPECT_EQ(WhereShown(outcome, kCheckPrinter), (std::vector<std::string>{"7:4/7", "9:4/7"}));
  EXPECT_EQ(TextAt(outcome.screen, 10, 18, static_cast<int>(kNotice.size())), kNotice);
  EXPECT_TRUE(server_.PrintedJobs().empty()) << "a refused line is not sent";
  EXPECT_FALSE(outcome.ended);
}

TEST_F(PrintScenarioTest, OutOfPaperPromptsWithoutAnEmptyLine) {
  server_.SetOutOfPaper(true);
  RunScenarioWithPrinter(kPrint + Keys{" "}, printer_);  // the job that finds no paper
  ASSERT_TRUE(test_support::WaitFor([&] { return server_.State("echoes").state == 5; }));
  const auto outcome =
      RunScenarioWithPrinter(kPrint + Keys{console::keys::kEnter, console::keys::kEnter}, printer_);
  EXPECT_EQ(WhereShown(outcome, kPutPaper), (std::vector<std::string>{"6:1/7", "7:1/7"}));
}

TEST_F(PrintScenarioTest, AReplyWithACommaIsAskedAgain) {
  server_.Pause("echoes");
  const auto outcome =
      RunScenarioWithPrinter(kPrint + Keys{"a", ",", "b", console::keys::kEnter,
                                           console::keys::kEnter, console::keys::kEnter},
                             printer_);
  EXPECT_EQ(WhereShown(outcome, "Redo from start"), (std::vector<std::string>{"9:4/7"}));
  EXPECT_EQ(WhereShown(outcome, kCheckPrinter),
            (std::vector<std::string>{"7:4/7", "10:4/7", "12:4/7"}));
}

TEST_F(PrintScenarioTest, CtrlCAtAPromptEndsWithBreak) {
  server_.Pause("echoes");
  const auto outcome =
      RunScenarioWithPrinter(kPrint + Keys{"x", console::keys::kCtrlC, " "}, printer_);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(TextAt(outcome.screen, 7, 54, 8), "x*Break*");
}

TEST(PrintWithoutServerTest, IsReportedAsError68AndEndsWithStatus1) {
  test_support::DeadServers dead;
  devices::CupsPrinter printer("Echo list", dead.missing());
  const auto outcome = RunScenarioWithPrinter(kPrint, printer);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(TextAt(outcome.screen, 6, 1, 32), "Unexpected error code  68 at  0 ");
}

}  // namespace
}  // namespace kelvor
