#include "terminal/too_small_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvor::terminal {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// At every width the lines fit it and break between words, the window's size in the second
// sentence; a window narrower than a word ("columns", 7) cuts the word, and loses nothing.
TEST(TooSmallNoticeTest, WrapsBetweenWordsAtEveryWidth) {
  for (int columns = 1; columns < 80; ++columns) {
    const std::string expected =
        "The window is too small: KELVOR needs 80 columns and 24 rows. "
        "This one has " +
        std::to_string(columns) + " columns and 20 rows. Ctrl-C quits.";
    std::string joined;
    std::string squeezed;
    for (const std::string& line : LinesOf(TooSmallNotice(20, columns))) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << columns << ": " << line;
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << columns;
      joined += (joined.empty() ? "" : " ") + line;
      squeezed += line;
    }
    if (columns >= 7) {
      EXPECT_EQ(joined, expected) << columns;
    } else {
      std::string without_blanks;
      for (const char c : expected) {
        if (c != ' ') without_blanks += c;
      }
      std::string squeezed_without_blanks;
      for (const char c : squeezed) {
        if (c != ' ') squeezed_without_blanks += c;
      }
      EXPECT_EQ(squeezed_without_blanks, without_blanks) << columns;
    }
  }
  EXPECT_EQ(TooSmallNotice(20, 40),
            "The window is too small: KELVOR needs 80\r\ncolumns and 24 rows.\r\n"
            "This one has 40 columns and 20 rows.\r\nCtrl-C quits.");
}

}  // namespace
}  // namespace kelvor::terminal
