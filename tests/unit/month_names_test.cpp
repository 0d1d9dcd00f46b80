#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "base/month_names.h"

// The month abbreviations are the C locale's, month by month.
namespace kelvor::base {
namespace {

TEST(MonthNamesTest, EachMonthIsTheCLocalesAbbreviation) {
  for (int month = 0; month < 12; ++month) {
    std::tm time{};
    time.tm_mon = month;
    char expected[16] = {};
    ASSERT_GT(std::strftime(expected, sizeof expected, "%b", &time), 0u);
    EXPECT_EQ(std::string(kMonthAbbreviations[static_cast<std::size_t>(month)]), expected)
        << "tm_mon " << month;
  }
}

}  // namespace
}  // namespace kelvor::base
