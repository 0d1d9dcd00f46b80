#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/scenario.h"
#include "support/screen_text.h"

// The title block of the main screen with a network's name: centred on the 80 columns.
namespace kelvor {
namespace {

using test_support::AllColoured;
using test_support::TextAt;

struct TitleCase {
  std::string network_name;
  int title_column;  // where " <name> Application " starts
};

void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << '"' << c.network_name << '"';
}

class TitleBlockTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleBlockTest, IsCentredOnTheScreen) {
  const TitleCase& c = GetParam();
  network::NetworkProfile profile;
  profile.settings.network_name = c.network_name;
  const auto outcome = test_support::RunScenario({}, profile);
  const std::string title = " " + c.network_name + " Application ";
  const int width = static_cast<int>(title.size());
  EXPECT_EQ(TextAt(outcome.screen, 12, c.title_column, width), title);
  EXPECT_TRUE(AllColoured(outcome.screen, 12, c.title_column, width, "0/7"));
  EXPECT_EQ(TextAt(outcome.screen, 12, c.title_column - 1, 1), "▒") << "shade left of it";
  EXPECT_EQ(TextAt(outcome.screen, 12, c.title_column + width, 1), "▒") << "shade right of it";
  EXPECT_EQ(TextAt(outcome.screen, 13, 34, 13), "  Generator  ");
  EXPECT_EQ(TextAt(outcome.screen, 13, 33, 1), "▒");
  EXPECT_EQ(TextAt(outcome.screen, 22, 16, 33), " KELVOR Application Creator - The")
      << "the credit line stays where it was";
}

// Widths of either parity; the widest name the build lets through.
INSTANTIATE_TEST_SUITE_P(NetworkNames, TitleBlockTest,
                         ::testing::Values(TitleCase{"TamarackNet", 28}, TitleCase{"Ab", 33},
                                           TitleCase{std::string(33, 'N'), 17}),
                         [](const ::testing::TestParamInfo<TitleCase>& test_info) {
                           return "Width" + std::to_string(test_info.param.network_name.size());
                         });

TEST(TitleBlockTest, WithoutANameStaysAsWritten) {
  network::NetworkProfile profile;
  profile.settings.coordinator_node = "1:2/3";  // values elsewhere do not move the title
  const auto outcome = test_support::RunScenario({}, profile);
  EXPECT_EQ(TextAt(outcome.screen, 12, 27, 23), " <YOURNET> Application ");
  EXPECT_EQ(TextAt(outcome.screen, 13, 32, 13), "  Generator  ");
}

}  // namespace
}  // namespace kelvor
