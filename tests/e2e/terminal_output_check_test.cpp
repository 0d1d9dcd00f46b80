#include <gtest/gtest.h>

#include <string>

#include "support/terminal_output_check.h"

// The check behind "glyphs never go out as control bytes": it must see what it is for.
namespace kelvor::test_support {
namespace {

TEST(StrayControlBytesTest, FindsControlBytesOutsideAndInsideEscapeSequences) {
  struct Case {
    std::string output;
    bool stray;
  };
  const Case cases[] = {
      {"\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[3;10H\xb0\xb1 text\r\n\a\b\x1b[0 q", false},
      {"\x1b=\x1b[H", false},  // ESC and one byte, then a sequence
      {"ab\x1b", false},       // a sequence cut off by the end of what came so far
      {"a\x10z", true},        // a pointer glyph sent as its code page 437 byte
      {"\x0f", true},
      {"\x7f", true},
      {"\x1b[3\x0em", true},  // inside a sequence
      {"\x1b\x01", true},
      {"\t", true},  // the renderer moves by cursor sequences, never by tabs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.output));
    EXPECT_EQ(StrayControlBytes(c.output).empty(), !c.stray) << StrayControlBytes(c.output);
  }
}

TEST(ControlSequencesTest, CountsSequencesByTheirFinalByte) {
  struct Case {
    std::string output;
    int repeats;
  };
  const Case cases[] = {
      {"a\x1b[5b", 1},
      {"a\x1b[b\x1b[12b", 2},
      {"b\x1b[2J\x1b[0;34;40mbbb", 0},  // the letter b as text, other sequences
      {"\x1b[?25l\x1b[3X", 0},
      {"\x1b[", 0},  // cut off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.output));
    EXPECT_EQ(ControlSequences(c.output, 'b'), c.repeats);
  }
}

}  // namespace
}  // namespace kelvor::test_support
