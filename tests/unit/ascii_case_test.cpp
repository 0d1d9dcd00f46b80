#include <gtest/gtest.h>

#include <string_view>

#include "base/ascii.h"

// Case folding of the ASCII letters alone, the same in every locale.
namespace kelvor::base {
namespace {

struct FoldCase {
  std::string_view text;
  std::string_view upper;
  std::string_view lower;
};

TEST(AsciiCaseTest, OnlyTheAsciiLettersChangeCase) {
  const FoldCase cases[] = {
      {"", "", ""},
      {"smith.app", "SMITH.APP", "smith.app"},
      {"MiXeD 42", "MIXED 42", "mixed 42"},
      // The bytes around the letters: @ [ ` { stay.
      {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
      // Code page 437 and UTF-8 letters stay as they are.
      {"\x81\x9A", "\x81\x9A", "\x81\x9A"},
      {"\xC3\xA9\xC3\x89", "\xC3\xA9\xC3\x89", "\xC3\xA9\xC3\x89"},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AsciiUpper(c.text), c.upper);
    EXPECT_EQ(AsciiLower(c.text), c.lower);
  }
}

}  // namespace
}  // namespace kelvor::base
