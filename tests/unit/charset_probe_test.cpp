#include "terminal/charset_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The charset question and its answer as the terminal sends it back, keys around it.
namespace kelvor::terminal {
namespace {

TEST(CharsetProbeTest, TheQuestionIsATwoByteCharacterAtTheRowsStartAndDsr6) {
  EXPECT_EQ(CharsetQuestion(), "\r\xc3\xa9\x1b[6n");
}

TEST(CharsetProbeTest, TheAnswerIsTakenOutOfWhatTheTerminalSent) {
  struct Case {
    std::string sent;
    std::optional<int> column;
    std::string left;  // the keys that stay
  };
  const Case cases[] = {
      {"\x1b[1;2R", 2, ""},
      {"\x1b[25;3R", 3, ""},
      {"ab\x1b[12;3Rcd", 3, "abcd"},
      {"\x1b[A\x1b[1;2R", 2, "\x1b[A"},
      {"\x1b[1;2", std::nullopt, "\x1b[1;2"},              // not complete yet
      {"\x1b[1R", std::nullopt, "\x1b[1R"},                // no column
      {"\x1b[;2R", std::nullopt, "\x1b[;2R"},              // no row
      {"\x1b[1;123456R", std::nullopt, "\x1b[1;123456R"},  // too long a number
      {"\x1b[1;2~", std::nullopt, "\x1b[1;2~"},            // a key, not an answer
      {"\x1b\x1b[1;2R", 2, "\x1b"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.sent;
    EXPECT_EQ(TakeCursorColumnAnswer(bytes), c.column) << c.sent;
    EXPECT_EQ(bytes, c.left) << c.sent;
  }
  EXPECT_EQ(CharsetOfColumn(2), Charset::kUtf8);
  EXPECT_EQ(CharsetOfColumn(3), Charset::kCp437);
  EXPECT_EQ(CharsetOfColumn(1), std::nullopt);
  EXPECT_EQ(CharsetOfColumn(4), std::nullopt);
}

}  // namespace
}  // namespace kelvor::terminal
