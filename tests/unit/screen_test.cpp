#include "screen/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/console.h"
#include "console/key_strings.h"
#include "console/program_end.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"

namespace kelvor::screen {
namespace {

using test_support::ColourAt;
using test_support::TextAt;

struct Cursor {
  int row, column;
  bool past_end;
  bool operator==(const Cursor&) const = default;
};
Cursor CursorOf(const Screen& s) {
  return {s.Row(), s.Column(), s.PastEnd()};
}
void PrintTo(const Cursor& c, std::ostream* os) {
  *os << c.row << "," << c.column << (c.past_end ? " past the end" : "");
}

class ConsoleTest : public ::testing::Test {
 protected:
  test_support::ScriptedHost host_;
  console::Console console_{host_};
  Screen& screen() { return console_.screen(); }
};

TEST_F(ConsoleTest, TwentyLinesFromRowFourFillTheWindowWithoutScrolling) {
  console_.ClearScreen();
  console_.Locate(1, 1);
  console_.Print("top", false);
  console_.Locate(4, 1);
  for (int i = 0; i < 20; ++i) console_.Print(std::string(78, static_cast<char>('A' + i)), true);
  EXPECT_EQ(CursorOf(screen()), (Cursor{24, 1, false}));
  EXPECT_EQ(TextAt(screen(), 1, 1, 3), "top");
  EXPECT_EQ(TextAt(screen(), 4, 1, 78), std::string(78, 'A'));
  EXPECT_EQ(TextAt(screen(), 23, 1, 78), std::string(78, 'T'));
}

TEST_F(ConsoleTest, FitsCheckAndPastTheEnd) {
  struct Case {
    const char* name;
    int column;
    std::size_t length;
    Cursor start, end;
  };
  const Case cases[] = {
      {"60 characters from column 34 start on the next row", 34, 60, {9, 1, false}, {9, 61, false}},
      {"47 characters from column 34 end in column 80", 34, 47, {8, 34, false}, {8, 80, true}},
      {"a text as long as the row from column 1 stays", 1, 80, {8, 1, false}, {8, 80, true}},
      {"81 characters from column 1 wrap, no fits move", 1, 81, {8, 1, false}, {9, 2, false}},
      {"an empty text at column 80 does not move", 80, 0, {8, 80, false}, {8, 80, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console_.ClearScreen();
    console_.Locate(8, c.column);
    console_.Print(std::string(c.length, 'x'), false);
    EXPECT_EQ(CursorOf(screen()), c.end);
    if (c.length > 0) {
      EXPECT_EQ(screen().At(c.start.row, c.start.column).glyph, 'x');
    }
    if (c.start.column > 1) {
      EXPECT_EQ(screen().At(c.start.row, c.start.column - 1).glyph, ' ');
    }
  }
}

TEST_F(ConsoleTest, LineEndAfterColumnEightyMovesOnce) {
  console_.ClearScreen();
  console_.Locate(5, 80);
  console_.Print("x", true);
  EXPECT_EQ(CursorOf(screen()), (Cursor{6, 1, false}));
  console_.Print("next", false);
  EXPECT_EQ(TextAt(screen(), 6, 1, 4), "next");
}

TEST_F(ConsoleTest, LineEndOnLastRowsScrollsTheTextWindowOnly) {
  console_.SetColour(7, 1);
  console_.ClearScreen();  // row 25 blank in 7/1 too
  console_.Locate(1, 1);
  console_.Print("first", true);
  console_.Print("second", false);
  console_.SetColour(14, 2);
  for (int row : {24, 25}) {
    SCOPED_TRACE(row);
    console_.Locate(row, 1);
    console_.Print("line", true);
    EXPECT_EQ(CursorOf(screen()), (Cursor{24, 1, false}));
    EXPECT_EQ(TextAt(screen(), 24, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(test_support::AllColoured(screen(), 24, 1, 80, "14/2"))
        << "new row in current colour";
  }
  EXPECT_EQ(TextAt(screen(), 25, 1, 4), "line") << "row 25 is outside the window";
  EXPECT_EQ(ColourAt(screen(), 25, 5), "7/1");
  EXPECT_EQ(TextAt(screen(), 1, 1, 6), std::string(6, ' '))
      << "two scrolls moved 'first' and 'second' out";
  EXPECT_EQ(TextAt(screen(), 22, 1, 4), "line") << "row 24's text went up one";
}

TEST(AttributeTest, BlinkBackgroundLowBitsForegroundLowBits) {
  struct Case {
    int fg, bg;
    Attribute expected;
  };
  const Case cases[] = {{7, 0, 0x07},  {14, 1, 0x1E},  {1, 3, 0x31}, {0, 7, 0x70},
                        {16, 0, 0x80}, {31, 15, 0xFF}, {3, 9, 0x13}, {20, 2, 0xA4}};
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttribute(c.fg, c.bg), c.expected) << c.fg << "/" << c.bg;
  }
}

TEST(NumberFormatTest, SignDigitsBlank) {
  EXPECT_EQ(FormatNumber(64), " 64 ");
  EXPECT_EQ(FormatNumber(0), " 0 ");
  EXPECT_EQ(FormatNumber(-5), "-5 ");
  EXPECT_EQ(FormatNumber(INT32_MIN), "-2147483648 ");
  EXPECT_EQ(FormatNumber(INT32_MAX), " 2147483647 ");
}

TEST_F(ConsoleTest, PrintNumberTakesTheFitsCheckWithItsBlanks) {
  console_.ClearScreen();
  console_.Locate(3, 78);
  console_.PrintNumber(64, false);  // four characters, three columns left
  EXPECT_EQ(TextAt(screen(), 4, 1, 4), " 64 ");
  console_.Locate(5, 77);
  console_.PrintNumber(64, true);
  EXPECT_EQ(TextAt(screen(), 5, 77, 4), " 64 ");
  EXPECT_EQ(CursorOf(screen()), (Cursor{6, 1, false}));
}

TEST_F(ConsoleTest, OutOfRangeArgumentsAreError5) {
  struct Case {
    const char* name;
    void (*operation)(console::Console&);
  };
  const Case cases[] = {
      {"foreground 32", [](console::Console& c) { c.SetColour(32, 0); }},
      {"background 16", [](console::Console& c) { c.SetColour(0, 16); }},
      {"negative foreground", [](console::Console& c) { c.SetForeground(-1); }},
      {"row 0", [](console::Console& c) { c.Locate(0, 1); }},
      {"row 26", [](console::Console& c) { c.Locate(26, 1); }},
      {"column 81", [](console::Console& c) { c.Locate(1, 81); }},
      {"row 25 with the label line on",
       [](console::Console& c) {
         c.screen().SetFunctionKeyLine(true);
         c.Locate(25, 1);
       }},
      {"negative count", [](console::Console& c) { c.Repeat(-1, "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScriptedHost host({}, /*stdout_is_screen=*/false);
    console::Console console(host);
    try {
      c.operation(console);
      ADD_FAILURE() << "no error raised";
    } catch (const console::ProgramEnd& end) {
      EXPECT_EQ(end.status, console::kExitFailure);
    }
    EXPECT_EQ(host.standard_output(),
              "\r\nIllegal function call in line 0 of module KELVOR12 at address 0F3A:01C4\r\n");
  }
}

TEST_F(ConsoleTest, InRangeExtremesAreAccepted) {
  console_.SetColour(31, 15);
  console_.Locate(25, 80);
  EXPECT_EQ(CursorOf(screen()), (Cursor{25, 80, false}));
  EXPECT_EQ(console_.Repeat(0, ""), "");
  EXPECT_EQ(console_.Repeat(3, "ab"), "aaa");
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentColourAndTheLabelLine) {
  console_.SetColour(3, 1);
  console_.Locate(10, 10);
  console_.Print("gone", false);
  console_.ClearScreen();
  EXPECT_EQ(CursorOf(screen()), (Cursor{1, 1, false}));
  EXPECT_EQ(TextAt(screen(), 10, 10, 4), "    ");
  EXPECT_TRUE(test_support::AllColoured(screen(), 25, 1, 80, "3/1"));

  screen().SetFunctionKeyLine(true);
  console_.SetColour(7, 0);
  console_.ClearScreen();
  EXPECT_EQ(TextAt(screen(), 25),
            "1       2       3       4       5       6       7       8       "
            "9       10      ");
}

TEST(PollKeyTest, DroppedKeysLeaveNothing) {
  test_support::ScriptedHost host(
      {console::keys::kCtrlBreak, console::keys::kCtrlBreak, "a", console::keys::kCtrlBreak}, true,
      test_support::Typing::kAllAhead);
  console::Console console(host);
  EXPECT_EQ(console.PollKey(), "a") << "Ctrl-Break is dropped, the key behind it comes";
  EXPECT_EQ(console.PollKey(), "") << "only Ctrl-Break waiting: nothing, and it is gone";
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(host.waits(), 0) << "the poll never waits";
}

TEST(TeletypeTest, StandardOutputOnTheScreenKeepsCellColours) {
  test_support::ScriptedHost host;
  console::Console console(host);
  console.SetColour(1, 3);
  console.ClearScreen();
  console.Locate(2, 79);
  console.SetColour(7, 0);
  console.WriteStandardOutput("ab\r\ncd");
  EXPECT_EQ(TextAt(console.screen(), 2, 79, 2), "ab");
  EXPECT_EQ(TextAt(console.screen(), 3, 1, 2), "cd");
  EXPECT_EQ(ColourAt(console.screen(), 3, 1), "1/3");
}

}  // namespace
}  // namespace kelvor::screen
