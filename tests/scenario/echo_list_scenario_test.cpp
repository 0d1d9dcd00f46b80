#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/echolist/echo_list_screens.h"
#include "console/key_strings.h"
#include "network/echo_list.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace kelvor {
namespace {

using test_support::AllColoured;
using test_support::RunScenario;
using test_support::TextAt;
using Keys = std::vector<std::string>;

const Keys kView = {console::keys::kRight, console::keys::kEnter};

Keys Then(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(EchoListTest, PrintOutLines) {
  EXPECT_EQ(network::PrintOutLine({"NET_FOOD", "Cooking and Eating"}),
            " NET_FOOD          Cooking and Eating");
  EXPECT_EQ(network::PrintOutLine({"NET_FRONT", "Front Door Technical Help"}),
            " NET_FRONT         Front Door Technical Help");
  // The description starts in the 20th character after every tag of up to 18 characters.
  EXPECT_EQ(network::PrintOutLine({"A_TAG_OF_17_CHARS", "d"}), " A_TAG_OF_17_CHARS d");
  EXPECT_EQ(network::PrintOutLine({"A_TAG_OF_EIGHTEEN_", "d"}), " A_TAG_OF_EIGHTEEN_d");
  EXPECT_EQ(network::PrintOutLine({"A_TAG_OF_NINETEEN__", "d"}), " A_TAG_OF_NINETEEN__ d");
  EXPECT_EQ(network::PrintOutLine({"A_TAG_LONGER_THAN_18", "d"}), " A_TAG_LONGER_THAN_18 d");
  EXPECT_EQ(network::PrintOutLine({"ALONE", ""}), " ALONE             ");
}

TEST(EchoListScenarioTest, TheExampleListOnOnePageThenTheEnd) {
  const auto page = RunScenario(kView);
  const auto& s = page.screen;
  EXPECT_EQ(TextAt(s, 2, 35, 7), " Echos ") << "the menu bar is not redrawn";
  EXPECT_TRUE(AllColoured(s, 2, 35, 7, "1/3"));
  EXPECT_EQ(TextAt(s, 4, 5, 2), "╒═");
  EXPECT_EQ(TextAt(s, 22, 74, 2), "═╛");
  EXPECT_EQ(TextAt(s, 5, 7, 53), "      Send all Areafixes and mail to <NEC Nodenumber>");
  EXPECT_EQ(TextAt(s, 6, 7, 56), std::string(56, '_'));
  EXPECT_EQ(TextAt(s, echolist::kFirstEntryRow, 7, 37), " NET_FOOD          Cooking and Eating");
  EXPECT_TRUE(AllColoured(s, echolist::kFirstEntryRow, 7, 37, "3/0"));
  EXPECT_EQ(TextAt(s, 21, 26, 29), "   Press any key to continue.");

  // Any key the poll returns passes the wait, extended keys and Ctrl-C included.
  const auto end = RunScenario(Then(kView, {console::keys::kCtrlC}));
  EXPECT_EQ(TextAt(end.screen, 21, 18, 44), "  END OF LIST     Press any key to continue.");
  EXPECT_EQ(TextAt(end.screen, echolist::kFirstEntryRow, 7, 10), std::string(10, ' '))
      << "the closing page carries no entries";
  const auto back = RunScenario(Then(kView, {console::keys::kCtrlC, console::keys::kUp}));
  EXPECT_EQ(test_support::ScreenDifference(RunScenario({}).screen, back.screen), "");
  EXPECT_EQ(back.beeps, 0);
}

TEST(EchoListScenarioTest, AFortyEntryListGoesPageByPage) {
  network::NetworkProfile profile;
  profile.echo_list.clear();
  for (int i = 1; i <= 40; ++i) {
    profile.echo_list.push_back({"ECHO" + std::to_string(i), "Echo number " + std::to_string(i)});
  }
  const int pages = (40 + echolist::kEntriesPerPage - 1) / echolist::kEntriesPerPage;
  Keys keys = kView;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const auto outcome = RunScenario(keys, profile);
    const int first = (page - 1) * echolist::kEntriesPerPage + 1;
    const std::string first_tag = "ECHO" + std::to_string(first) + " ";
    EXPECT_EQ(
        TextAt(outcome.screen, echolist::kFirstEntryRow, 8, static_cast<int>(first_tag.size())),
        first_tag);
    const int on_page = std::min(echolist::kEntriesPerPage, 40 - first + 1);
    const int last_row = echolist::kFirstEntryRow + on_page - 1;
    const std::string last_tag = "ECHO" + std::to_string(first + on_page - 1) + " ";
    EXPECT_EQ(TextAt(outcome.screen, last_row, 8, static_cast<int>(last_tag.size())), last_tag);
    EXPECT_EQ(TextAt(outcome.screen, last_row + 1, 8, 4), "    ") << "the previous page is blanked";
    keys.push_back("x");
  }
  const auto end = RunScenario(keys, profile);
  EXPECT_EQ(TextAt(end.screen, 21, 18, 13), "  END OF LIST");
}

}  // namespace
}  // namespace kelvor
