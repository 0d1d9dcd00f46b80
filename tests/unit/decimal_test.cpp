#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/decimal.h"

// Decimal numbers as protocols and addresses write them: digits alone, within the type.
namespace kelvor::base {
namespace {

struct ParseCase {
  std::string_view text;
  std::optional<long long> value;
};

TEST(DecimalTest, DigitsAloneAreANumberAndAnythingElseIsNone) {
  const ParseCase cases[] = {
      {"0", 0},
      {"7", 7},
      {"00042", 42},
      {"65535", 65535},
      {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", std::nullopt},  // one past the largest
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal<long long>(c.text), c.value);
  }
}

TEST(DecimalTest, ANumberTooLargeForTheTypeIsNone) {
  EXPECT_EQ(ParseDecimal<std::uint16_t>("65535"), 65535);
  EXPECT_EQ(ParseDecimal<std::uint16_t>("65536"), std::nullopt);
  EXPECT_EQ(ParseDecimal<int>("2147483647"), 2147483647);
  EXPECT_EQ(ParseDecimal<int>("2147483648"), std::nullopt);
}

struct LeadingCase {
  std::string_view text;
  std::string_view digits;
};

TEST(DecimalTest, LeadingDigitsStopAtTheFirstOtherByte) {
  const LeadingCase cases[] = {
      {"2:250/1", "2"}, {"250/1", "250"}, {"123456", "123456"},
      {":1", ""},       {"", ""},         {"1\xD9", "1"},
  };
  for (const LeadingCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingDigits(c.text), c.digits);
  }
}

}  // namespace
}  // namespace kelvor::base
