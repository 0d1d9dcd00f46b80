#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_strings.h"
#include "console/program_end.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"

namespace kelvor::console {
namespace {

using test_support::ColourAt;
using test_support::ScriptedHost;
using test_support::TextAt;
using test_support::Typing;

const std::string kHome = keys::Extended(keys::scan::kHome);
const std::string kEnd = keys::Extended(keys::scan::kEnd);
const std::string kIns = keys::Extended(keys::scan::kIns);
const std::string kDel = keys::Extended(keys::scan::kDel);
const std::string kCtrlLeft = keys::Extended(keys::scan::kCtrlLeft);
const std::string kCtrlRight = keys::Extended(keys::scan::kCtrlRight);
const std::string kCtrlEnd = keys::Extended(keys::scan::kCtrlEnd);
const std::string kF1 = keys::Extended(keys::scan::kF1);
using keys::kBackspace;
using keys::kEnter;
using keys::kEsc;
using keys::kLeft;
using keys::kRight;
using keys::kTab;
const std::string kShade = "\xB0";  // code page 437 light shade

// A script of key strings: a part starting with character 0 is one extended key, any other
// part is one key per character.
std::vector<std::string> Keys(std::initializer_list<std::string_view> parts) {
  std::vector<std::string> keys;
  for (std::string_view part : parts) {
    if (!part.empty() && part.front() == '\0') {
      keys.emplace_back(part);
    } else {
      for (char c : part) keys.emplace_back(1, c);
    }
  }
  return keys;
}

std::vector<std::string> Then(std::vector<std::string> keys, std::string_view last) {
  keys.emplace_back(last);
  return keys;
}

std::string Shades(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "░";
  return out;
}

// The form's input area: 31 shade characters in blue on green at (row, 34), the cursor
// at its start.
void DrawInputArea(Console& console, int row) {
  console.SetColour(1, 2);
  console.Locate(row, 34);
  console.Print(std::string(31, kShade[0]), false);
  console.Locate(row, 34);
}

struct Cursor {
  int row, column;
  bool operator==(const Cursor&) const = default;
};
void PrintTo(const Cursor& c, std::ostream* os) {
  *os << "(" << c.row << "," << c.column << ")";
}
Cursor CursorOf(const screen::Screen& s) {
  return {s.Row(), s.Column()};
}

// The state after a run of keys typed on row 5 over a row of 20 dots: the text Enter
// returns, and the cursor, its shape and the row while waiting for Enter (before Enter
// echoes the rest of the text again).
struct Edited {
  std::string text;
  int column_at_enter;
  screen::CursorShape shape_at_enter;
  std::string shown;
  int beeps;
};

Edited EditOverDots(const std::vector<std::string>& keys) {
  ScriptedHost host(Then(keys, kEnter));
  Console console(host);
  console.ClearScreen();
  console.Locate(5, 1);
  console.Print(std::string(20, '.'), false);
  console.Locate(5, 1);
  Edited edited;
  edited.text = LineInput(console, false);
  const screen::Screen& at_enter = host.screens_at_waits().back();
  EXPECT_TRUE(at_enter.CursorVisible());
  EXPECT_EQ(at_enter.Row(), 5);
  edited.column_at_enter = at_enter.Column();
  edited.shape_at_enter = at_enter.Shape();
  edited.shown = TextAt(at_enter, 5, 1, 12);
  edited.beeps = host.beeps();
  return edited;
}

TEST(LineEditorKeysTest, EachEditingKey) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    int position;
    bool insert;
    std::string shown;  // columns 1-12 of the row
  };
  const std::string words = "ab, cd-ef  gh";  // words at 0, 4, 7 and 11; 13 characters
  const Case cases[] = {
      {"characters overwrite from the start", Keys({"abc"}), "abc", 3, false, "abc........."},
      {"overwrite in the middle", Keys({"abc", kHome, "X"}), "Xbc", 1, false, "Xbc........."},
      {"insert mode inserts", Keys({"abc", kHome, kIns, "X"}), "Xabc", 1, true, "Xabc........"},
      {"Ctrl-R toggles insert", Keys({"abc", kHome, "\x12", "X"}), "Xabc", 1, true, "Xabc........"},
      {"Ins twice is overwrite again", Keys({"abc", kHome, kIns, kIns, "X"}), "Xbc", 1, false,
       "Xbc........."},
      {"Backspace deletes to the left, freed cell blank", Keys({"abc", kBackspace}), "ab", 2, false,
       "ab ........."},
      {"Backspace in the middle closes up", Keys({"abcd", kLeft, kBackspace}), "abd", 2, false,
       "abd ........"},
      {"Backspace at the start deletes the first character", Keys({"abc", kHome, kBackspace}), "bc",
       0, false, "bc ........."},
      {"Backspace on an empty text does nothing", Keys({kBackspace}), "", 0, false, "............"},
      {"Backspace keeps insert mode", Keys({"abc", kIns, kBackspace}), "ab", 2, true,
       "ab ........."},
      {"Del deletes at the position", Keys({"abc", kHome, kDel}), "bc", 0, false, "bc ........."},
      {"Del at the end does nothing", Keys({"abc", kDel}), "abc", 3, false, "abc........."},
      {"Esc blanks the text and editing goes on", Keys({"abc", kIns, kEsc, "d"}), "d", 1, false,
       "d  ........."},
      {"Ctrl-U blanks the text", Keys({"abc", kIns, "\x15"}), "", 0, false, "   ........."},
      {"Ctrl-End deletes to the end", Keys({"abcdef", kLeft, kLeft, kLeft, kIns, kCtrlEnd}), "abc",
       3, false, "abc   ......"},
      {"Ctrl-E deletes to the end", Keys({"abcdef", kLeft, kLeft, kLeft, kIns, "\x05"}), "abc", 3,
       false, "abc   ......"},
      {"Home ends insert", Keys({"abc", kIns, kHome}), "abc", 0, false, "abc........."},
      {"Ctrl-K goes to the start, mode kept", Keys({"abc", kIns, "\x0b"}), "abc", 0, true,
       "abc........."},
      {"End ends insert", Keys({"abc", kHome, kIns, kEnd}), "abc", 3, false, "abc........."},
      {"Ctrl-N goes to the end, mode kept", Keys({"abc", kHome, kIns, "\x0e"}), "abc", 3, true,
       "abc........."},
      {"Left ends insert", Keys({"abc", kIns, kLeft}), "abc", 2, false, "abc........."},
      {"Ctrl-] is Left", Keys({"abc", kIns, "\x1d"}), "abc", 2, false, "abc........."},
      {"Left at the start stays", Keys({"ab", kHome, kLeft}), "ab", 0, false, "ab.........."},
      {"Right ends insert", Keys({"abc", kHome, kIns, kRight}), "abc", 1, false, "abc........."},
      {"Right at the end types a blank", Keys({"ab", kRight}), "ab ", 3, false, "ab ........."},
      {"Ctrl-\\ at the end types a blank", Keys({"ab", "\x1c", "c"}), "ab c", 4, false,
       "ab c........"},
      {"Ctrl-Left from the end", Keys({words, kCtrlLeft}), words, 11, false, "ab, cd-ef  g"},
      {"Ctrl-Left twice", Keys({words, kCtrlLeft, kCtrlLeft}), words, 7, false, "ab, cd-ef  g"},
      {"Ctrl-Left from inside a word", Keys({words, kCtrlLeft, kCtrlLeft, kRight, kCtrlLeft}),
       words, 7, false, "ab, cd-ef  g"},
      {"Ctrl-B to the first word and no further", Keys({words, kIns, "\x02\x02\x02\x02\x02"}),
       words, 0, false, "ab, cd-ef  g"},
      {"Ctrl-Right to the next word", Keys({words, kHome, kCtrlRight}), words, 4, false,
       "ab, cd-ef  g"},
      {"Ctrl-Right from a separator", Keys({words, kHome, kRight, kRight, kCtrlRight}), words, 4,
       false, "ab, cd-ef  g"},
      {"Ctrl-F three times", Keys({words, kHome, kIns, "\x06\x06\x06"}), words, 11, false,
       "ab, cd-ef  g"},
      {"Ctrl-Right after the last word goes to the end",
       Keys({words, kHome, kCtrlRight, kCtrlRight, kCtrlRight, kCtrlRight}), words, 13, false,
       "ab, cd-ef  g"},
      {"Tab to the next multiple of 8", Keys({"ab", kTab}), "ab      ", 8, false, "ab      ...."},
      {"Tab from a multiple of 8 types 8", Keys({"abcdefgh", kTab}), "abcdefgh        ", 16, false,
       "abcdefgh    "},
      {"Tab overwrites in overwrite mode", Keys({"abcdefghij", kHome, kRight, kTab}), "a       ij",
       8, false, "a       ij.."},
      {"Tab inserts in insert mode", Keys({"abc", kHome, kIns, kTab}), "        abc", 8, true,
       "        abc."},
      {"Ctrl-J only ends insert", Keys({"abc", kLeft, kIns, "\n"}), "abc", 2, false,
       "abc........."},
      {"Ctrl-A is typed as character 1",
       Keys({"a\x01"
             "b"}),
       "a\x01"
       "b",
       3, false, "a☺b........."},
      {"the other typed control keys and Ctrl-Backspace",
       Keys({"\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f"}),
       "\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f", 11, false, "♦☼►◄‼▬↨↑↓→⌂."},
      {"code page 437 letters are typed", Keys({"\x81\xE1"}), "\x81\xE1", 2, false, "üß.........."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = EditOverDots(c.keys);
    EXPECT_EQ(edited.text, c.text);
    EXPECT_EQ(edited.column_at_enter - 1, c.position);
    EXPECT_EQ(edited.shape_at_enter,
              c.insert ? screen::CursorShape::kHalfBlock : screen::CursorShape::kUnderline);
    EXPECT_EQ(edited.shown, c.shown);
    EXPECT_EQ(edited.beeps, 0);
  }
}

// The keys that only beep, and the function keys that do nothing: the text, the position
// and the mode stay as they were.
TEST(LineEditorKeysTest, KeysThatBeepOrAreIgnored) {
  using namespace keys::scan;
  std::vector<std::string> beeping = {
      keys::kUp,
      keys::kDown,
      keys::Extended(kPgUp),
      keys::Extended(kPgDn),
      keys::Extended(kCtrlHome),
      keys::Extended(kCtrlPgUp),
      keys::Extended(kCtrlPgDn),
      keys::Extended(kShiftTab),
      keys::Extended(kCtrlPrtSc),
      keys::Extended(kCtrl2),
      keys::Extended(kAltMinus),
      keys::Extended(kAltEquals),
      keys::Extended(0x01),  // an extended key the table does not name
      keys::kUnmappable,
      "\x07",  // Ctrl-G
      "\x0c",  // Ctrl-L
      "\x1e",  // Ctrl-6
      "\x1f",  // Ctrl-minus
  };
  auto add_range = [&](unsigned char first, int count) {
    for (int i = 0; i < count; ++i)
      beeping.push_back(keys::Extended(static_cast<unsigned char>(first + i)));
  };
  add_range(kAltQ, 10);
  add_range(kAltA, 9);
  add_range(kAltZ, 7);
  add_range(kAlt1, 10);
  add_range(kShiftF1, 30);  // Shift, Ctrl and Alt with F1-F10
  add_range(kShiftF11, 6);  // and with F11, F12

  std::vector<std::string> ignored = {keys::Extended(kF11), keys::Extended(kF12)};
  for (int i = 0; i < 10; ++i)
    ignored.push_back(keys::Extended(static_cast<unsigned char>(keys::scan::kF1 + i)));

  for (const auto& [list, beeps] : {std::pair{&beeping, 1}, std::pair{&ignored, 0}}) {
    for (const std::string& key : *list) {
      SCOPED_TRACE(::testing::PrintToString(key));
      const Edited edited = EditOverDots(Keys({"abc", kLeft, kIns, key}));
      EXPECT_EQ(edited.text, "abc");
      EXPECT_EQ(edited.column_at_enter, 3);
      EXPECT_EQ(edited.shape_at_enter, screen::CursorShape::kHalfBlock);
      EXPECT_EQ(edited.shown, "abc.........");
      EXPECT_EQ(edited.beeps, beeps);
    }
  }
}

TEST(LineEditorTest, CursorShowsOnlyWhileWaitingInTheShapeOfTheMode) {
  ScriptedHost host(Keys({"a", kIns, "b", kEnter}));
  Console console(host);
  console.Locate(3, 1);
  LineInput(console, false);
  const auto& waits = host.screens_at_waits();
  ASSERT_EQ(waits.size(), 4u);
  for (const screen::Screen& screen : waits) EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(waits[1].Shape(), screen::CursorShape::kUnderline);
  EXPECT_EQ(waits[2].Shape(), screen::CursorShape::kHalfBlock);
  EXPECT_FALSE(console.screen().CursorVisible());
}

TEST(LineEditorTest, EnterReturnsTheWholeTextAndLeavesTheCursorWhereItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool line_end_after;
    std::string text;
    Cursor cursor;
  };
  const std::string long_text(100, 'a');
  const Case cases[] = {
      {"an empty line", {}, false, "", {5, 1}},
      {"in the middle", Keys({"abcdef", kLeft, kLeft}), false, "abcdef", {5, 5}},
      {"blanks kept", Keys({"  a  "}), false, "  a  ", {5, 6}},
      {"a line end goes from the editing position",
       Keys({long_text, kHome}),
       true,
       long_text,
       {6, 1}},
      {"a line end at the end", Keys({long_text}), true, long_text, {7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host(Then(c.keys, kEnter));
    Console console(host);
    console.Locate(5, 1);
    EXPECT_EQ(LineInput(console, c.line_end_after), c.text);
    EXPECT_EQ(CursorOf(console.screen()), c.cursor);
    EXPECT_EQ(TextAt(console.screen(), 5, 1, static_cast<int>(c.text.size())),
              c.text.substr(0, 80));
  }
}

TEST(LineEditorEchoTest, ThreeLettersOverTheShadingThenBackspace) {
  ScriptedHost host(Keys({"abc", kBackspace, kEnter}));
  Console console(host);
  console.ClearScreen();
  DrawInputArea(console, 7);
  LineInput(console, false);

  const screen::Screen& after_three = host.screens_at_waits()[3];
  EXPECT_EQ(TextAt(after_three, 7, 34, 31), "abc" + Shades(28));
  EXPECT_EQ(TextAt(console.screen(), 7, 34, 31), "ab " + Shades(28));
  EXPECT_EQ(ColourAt(console.screen(), 7, 36), "1/2");
  EXPECT_EQ(ColourAt(console.screen(), 7, 34), "1/2");
  EXPECT_EQ(CursorOf(console.screen()), (Cursor{7, 36}));
}

TEST(LineEditorEchoTest, LongValueWrapsFromColumn34) {
  std::string value;
  for (int i = 0; i < 60; ++i) value += static_cast<char>('a' + i % 26);
  ScriptedHost host(Keys({value, kEsc, kEnter}));
  Console console(host);
  console.ClearScreen();
  console.Locate(8, 7);
  console.Print("LAST name: ", false);
  DrawInputArea(console, 7);
  LineInput(console, false);

  const screen::Screen& typed = host.screens_at_waits()[60];
  EXPECT_EQ(TextAt(typed, 7, 34, 47), value.substr(0, 47));
  EXPECT_EQ(TextAt(typed, 8, 1, 13), value.substr(47));
  EXPECT_EQ(TextAt(typed, 8, 14, 4), "me: ") << "cells beyond the text keep what they showed";
  EXPECT_EQ(ColourAt(typed, 8, 13), "1/2");
  EXPECT_EQ(CursorOf(typed), (Cursor{8, 14}));

  // Esc blanks every cell of the text, on both rows, in the current colour.
  const screen::Screen& screen = console.screen();
  EXPECT_EQ(TextAt(screen, 7, 34, 47), std::string(47, ' '));
  EXPECT_EQ(TextAt(screen, 8, 1, 17), std::string(13, ' ') + "me: ");
  EXPECT_EQ(ColourAt(screen, 8, 1), "1/2");
  EXPECT_EQ(CursorOf(screen), (Cursor{7, 34}));
}

TEST(LineEditorEchoTest, InsertingMovesTheTextAcrossTheRowEnd) {
  ScriptedHost host(Keys({std::string(79, 'a') + "z", kHome, kIns, "XY", kEnter}));
  Console console(host);
  console.ClearScreen();
  console.Locate(3, 1);
  EXPECT_EQ(LineInput(console, false), "XY" + std::string(79, 'a') + "z");
  EXPECT_EQ(TextAt(console.screen(), 3, 79, 2), "aa");
  EXPECT_EQ(TextAt(console.screen(), 4, 1, 3), "az ");
  EXPECT_EQ(CursorOf(console.screen()), (Cursor{3, 3}));
}

TEST(LineEditorEchoTest, TextEndingInColumn80PutsTheCursorOnTheNextRow) {
  ScriptedHost host(Keys({std::string(47, 'x'), kBackspace, "z", kLeft, kEnter}));
  Console console(host);
  console.ClearScreen();
  console.Locate(8, 1);
  console.Print("#####", false);
  DrawInputArea(console, 7);
  LineInput(console, false);
  const auto& waits = host.screens_at_waits();

  const screen::Screen& at_end = waits[47];
  EXPECT_EQ(CursorOf(at_end), (Cursor{8, 1}));
  EXPECT_EQ(TextAt(at_end, 8, 1, 5), " ####") << "only column 1 of the next row is blanked";
  EXPECT_EQ(ColourAt(at_end, 8, 1), "1/2");

  const screen::Screen& after_backspace = waits[48];
  EXPECT_EQ(CursorOf(after_backspace), (Cursor{7, 80}));
  EXPECT_EQ(TextAt(after_backspace, 7, 80, 1), " ");

  EXPECT_EQ(CursorOf(waits[49]), (Cursor{8, 1}));
  EXPECT_EQ(TextAt(waits[49], 7, 80, 1), "z");
  EXPECT_EQ(CursorOf(console.screen()), (Cursor{7, 80})) << "Left from the end";
}

TEST(LineEditorEchoTest, WrappingOnRow24ScrollsAndTheTextMovesUp) {
  struct Case {
    const char* name;
    std::size_t length;
    int scrolls;
    Cursor end;
  };
  const Case cases[] = {
      {"50 characters wrap once", 50, 1, {24, 4}},
      {"47 characters end in column 80: the cursor's row scrolls in", 47, 1, {24, 1}},
      {"46 characters stay on the row", 46, 0, {24, 80}},
      {"255 characters take four rows", 255, 3, {24, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value;
    for (std::size_t i = 0; i < c.length; ++i) value += static_cast<char>('A' + i % 26);
    ScriptedHost host(Keys({value, kHome, kEnd, kEsc, "q", kEnter}));
    Console console(host);
    console.ClearScreen();
    console.Locate(5, 1);
    console.Print("marker", false);
    console.Locate(25, 1);
    console.Print("bottom", false);
    console.SetColour(1, 2);
    console.Locate(24, 34);
    LineInput(console, false);

    const auto& waits = host.screens_at_waits();
    const int first_row = 24 - c.scrolls;
    const screen::Screen& typed = waits[c.length];
    EXPECT_EQ(CursorOf(typed), c.end);
    EXPECT_EQ(TextAt(typed, first_row, 34, static_cast<int>(std::min<std::size_t>(c.length, 47))),
              value.substr(0, 47));
    EXPECT_EQ(TextAt(typed, 5 - c.scrolls, 1, 6), "marker");
    EXPECT_EQ(TextAt(typed, 25, 1, 6), "bottom") << "row 25 never scrolls";
    if (c.length > 47) {
      EXPECT_EQ(TextAt(typed, first_row + 1, 1,
                       static_cast<int>(std::min<std::size_t>(c.length - 47, 80))),
                value.substr(47, 80));
    }
    EXPECT_EQ(CursorOf(waits[c.length + 1]), (Cursor{first_row, 34})) << "Home";
    EXPECT_EQ(CursorOf(waits[c.length + 2]), c.end) << "End";

    // Esc blanks all of it where it now is, and typing starts there again.
    const screen::Screen& screen = console.screen();
    EXPECT_EQ(TextAt(screen, first_row, 34, 2), "q ");
    for (int row = first_row + 1; row <= 24; ++row) {
      EXPECT_EQ(TextAt(screen, row, 1, 80), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(TextAt(screen, 5 - c.scrolls, 1, 6), "marker") << "no scroll after the typing";
    EXPECT_EQ(CursorOf(screen), (Cursor{first_row, 35}));
  }
}

TEST(LineEditorEchoTest, ACursorPastTheEndStartsOnTheNextRowBlanked) {
  ScriptedHost host(Keys({"a", kEnter}));
  Console console(host);
  console.ClearScreen();
  console.Locate(4, 1);
  console.Print("####", false);
  console.Locate(3, 80);
  console.Print("x", false);
  ASSERT_TRUE(console.screen().PastEnd());
  const std::string text = LineInput(console, false);
  EXPECT_EQ(TextAt(host.screens_at_waits()[0], 4, 1, 4), " ###");
  EXPECT_EQ(CursorOf(host.screens_at_waits()[0]), (Cursor{4, 1}));
  EXPECT_EQ(text, "a");
  EXPECT_EQ(TextAt(console.screen(), 4, 1, 4), "a###");
}

// Row 25 lies outside the text window: a text started there goes on at row 24 after a
// scroll, as Print writes, and row 25 keeps its part.
TEST(LineEditorEchoTest, TextStartedOnRow25GoesOnAtRow24) {
  ScriptedHost host(Keys({"abcdefghij", kHome, kEnter}));
  Console console(host);
  console.ClearScreen();
  console.Locate(24, 1);
  console.Print("above", false);
  console.Locate(25, 75);
  EXPECT_EQ(LineInput(console, false), "abcdefghij");
  EXPECT_EQ(TextAt(console.screen(), 25, 75, 6), "abcdef");
  EXPECT_EQ(TextAt(console.screen(), 24, 1, 5), "ghij ");
  EXPECT_EQ(TextAt(console.screen(), 23, 1, 5), "above");
  EXPECT_EQ(CursorOf(console.screen()), (Cursor{25, 75}));
}

TEST(LineEditorLimitTest, A256thCharacterBeepsAndIsNotAdded) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    int beeps;
  };
  const std::string full(255, 'a');
  const Case cases[] = {
      {"a character at the end", Keys({"b"}), full, 1},
      {"a character inserted at the start", Keys({kHome, kIns, "b"}), full, 1},
      {"Right at the end", Keys({kRight}), full, 1},
      {"Tab at the end", Keys({kTab}), full, 1},
      {"overwriting does not lengthen", Keys({kHome, "b"}), "b" + full.substr(1), 0},
      {"room again after a Backspace", Keys({"b", kBackspace, "cd"}), full.substr(0, 254) + "c", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> keys = Keys({full});
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ScriptedHost host(Then(keys, kEnter));
    Console console(host);
    console.Locate(1, 1);
    EXPECT_EQ(LineInput(console, false), c.text);
    EXPECT_EQ(host.beeps(), c.beeps);
  }
}

TEST(LineEditorLimitTest, CharactersTypedAheadComeInBatchesOfUpTo16) {
  struct Case {
    const char* name;
    Typing typing;
    std::vector<std::string> keys;
    std::string text;
    int beeps;
  };
  const std::string a250(250, 'a');
  const Case cases[] = {
      {"10 typed ahead after 250: refused whole, one beep", Typing::kAllAhead,
       Keys({a250, kF1, "bbbbbbbbbb"}), a250, 1},
      {"the same 10 typed one by one: 5 fit, 5 beep", Typing::kOneKeyPerWait,
       Keys({a250, "bbbbbbbbbb"}), a250 + "bbbbb", 5},
      {"20 after 245: a batch of 16 refused, then 4 fit", Typing::kAllAhead,
       Keys({std::string(245, 'a'), kF1, std::string(20, 'b')}), std::string(245, 'a') + "bbbb", 1},
      {"16 after 239 reach 255 exactly", Typing::kAllAhead,
       Keys({std::string(239, 'a'), kF1, std::string(16, 'b')}),
       std::string(239, 'a') + std::string(16, 'b'), 0},
      {"a batch overwriting a full text", Typing::kAllAhead,
       Keys({std::string(255, 'a'), kHome, std::string(16, 'b')}),
       std::string(16, 'b') + std::string(239, 'a'), 0},
      {"a batch inserted into 250", Typing::kAllAhead, Keys({a250, kHome, kIns, "bbbbbbbbbb"}),
       a250, 1},
      {"the key that ends a batch is handled next", Typing::kAllAhead,
       Keys({"abc", kBackspace, "d", kHome, "X"}), "Xbd", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host(Then(c.keys, kEnter), /*stdout_is_screen=*/true, c.typing);
    Console console(host);
    console.Locate(1, 1);
    EXPECT_EQ(LineInput(console, false), c.text);
    EXPECT_EQ(host.beeps(), c.beeps);
  }
}

TEST(LineEditorLimitTest, AMegabytePasteIsRefusedInBatches) {
  constexpr std::size_t kPasted = 1'000'000;
  std::vector<std::string> keys(kPasted, "x");
  keys.push_back(kEnter);
  ScriptedHost host(keys, /*stdout_is_screen=*/true, Typing::kAllAhead);
  Console console(host);
  console.Locate(10, 1);
  // 15 batches of 16 fit; every later batch would pass 255.
  EXPECT_EQ(LineInput(console, false), std::string(240, 'x'));
  EXPECT_EQ(host.beeps(), static_cast<int>((kPasted - 240) / 16));
  EXPECT_EQ(CursorOf(console.screen()), (Cursor{13, 1}));
}

int StatusOfBreak(ScriptedHost& host, Console& console) {
  try {
    LineInput(console, false);
  } catch (const ProgramEnd& end) {
    EXPECT_GE(host.discards(), 1);
    return end.status;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

TEST(LineEditorBreakTest, CtrlCAndCtrlBreakEndAfterTheTypedText) {
  struct Case {
    const char* name;
    Typing typing;
    std::vector<std::string> keys;
    Cursor at;  // where "*Break*" starts
  };
  const Case cases[] = {
      {"Ctrl-C at the end", Typing::kOneKeyPerWait, Keys({"abc", keys::kCtrlC}), {5, 38}},
      {"Ctrl-C in insert mode at the start",
       Typing::kOneKeyPerWait,
       Keys({"abcdef", kHome, kIns, keys::kCtrlC}),
       {5, 41}},
      {"Ctrl-Break in the middle",
       Typing::kOneKeyPerWait,
       Keys({"abcdef", kLeft, kLeft, keys::kCtrlBreak}),
       {5, 41}},
      {"Ctrl-Break typed ahead behind a batch",
       Typing::kAllAhead,
       Keys({"abc", keys::kCtrlBreak, "def"}),
       {5, 38}},
      {"a text ending in column 80",
       Typing::kOneKeyPerWait,
       Keys({std::string(45, 'x') + "y", kHome, keys::kCtrlC}),
       {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host(c.keys, /*stdout_is_screen=*/true, c.typing);
    host.SetStandardInputIsKeyboard(false);  // no key prompt after the break
    Console console(host);
    console.ClearScreen();
    console.Locate(5, 35);
    EXPECT_EQ(StatusOfBreak(host, console), 0);
    EXPECT_EQ(TextAt(console.screen(), c.at.row, c.at.column, 7), "*Break*");
    EXPECT_EQ(TextAt(console.screen(), 5, 35, 3), c.at.row == 5 ? "abc" : "xxx");
  }
}

TEST(LineEditorTest, CtrlTDrawsTheLabelLineAndAgainBlanksIt) {
  ScriptedHost host(Keys({"a", "\x14", "\x14", "b", kEnter}));
  Console console(host);
  console.ClearScreen();
  console.SetColour(14, 1);
  console.Locate(10, 1);
  EXPECT_EQ(LineInput(console, false), "ab");

  const screen::Screen& drawn = host.screens_at_waits()[2];
  EXPECT_TRUE(drawn.FunctionKeyLineOn());
  EXPECT_EQ(TextAt(drawn, 25),
            "1       2       3       4       5       6       7       8       "
            "9       10      ");
  EXPECT_TRUE(test_support::AllColoured(drawn, 25, 1, 80, "14/1"));
  EXPECT_EQ(CursorOf(drawn), (Cursor{10, 2}));

  EXPECT_FALSE(console.screen().FunctionKeyLineOn());
  EXPECT_EQ(TextAt(console.screen(), 25), std::string(80, ' '));
  EXPECT_TRUE(test_support::AllColoured(console.screen(), 25, 1, 80, "14/1"));
  EXPECT_EQ(TextAt(console.screen(), 10, 1, 3), "ab ");
}

TEST(InputLineTest, PromptWithoutFitsCheckAndRedoFromStart) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string value;
    int prompts;
  };
  const Case cases[] = {
      {"an empty line", Keys({kEnter}), "", 1},
      {"one value", Keys({"  ok  ", kEnter}), "ok", 1},
      {"two values ask again", Keys({"a,b", kEnter, "ok", kEnter}), "ok", 2},
      {"a value and a comma ask again", Keys({"a,", kEnter, "ok", kEnter}), "ok", 2},
      {"a quoted comma is one value", Keys({"\"a,b\"", kEnter}), "a,b", 1},
  };
  const std::string prompt = "Please put paper in the printer and press Enter.";  // 48
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host(c.keys);
    Console console(host);
    console.ClearScreen();
    console.Locate(3, 70);
    EXPECT_EQ(InputLine(console, prompt), c.value);

    const screen::Screen& screen = console.screen();
    EXPECT_EQ(TextAt(screen, 3, 70, 11), prompt.substr(0, 11));
    EXPECT_EQ(TextAt(screen, 4, 1, 37), prompt.substr(11)) << "continued, not moved";
    if (c.prompts == 2) {
      EXPECT_EQ(TextAt(screen, 5, 1, 80), std::string(80, ' '));
      EXPECT_EQ(TextAt(screen, 6, 1, 16), "Redo from start ");
      EXPECT_EQ(TextAt(screen, 7, 1, 48), prompt);
      EXPECT_EQ(TextAt(screen, 7, 49, 3), "ok ");
    }
    EXPECT_EQ(CursorOf(screen), (Cursor{c.prompts == 2 ? 8 : 5, 1}));
  }
}

// Any key the decoder can give (and more), at random, into editors started anywhere: the
// text never passes 255 characters, the cursor never leaves the screen, and where no
// scroll can happen the screen shows exactly the text returned.
class LineEditorFuzzTest : public ::testing::TestWithParam<Typing> {};

// 20,000 keys, nearly half of them letters, a few Enter, the rest any key at all; Enter last.
std::vector<std::string> RandomKeys(std::mt19937& random) {
  std::vector<std::string> key_set;
  for (int c = 1; c < 256; ++c) {
    if (c != keys::kCtrlC[0]) key_set.emplace_back(1, static_cast<char>(c));
  }
  for (int scan = 1; scan < 256; ++scan) {
    key_set.push_back(keys::Extended(static_cast<unsigned char>(scan)));
  }
  const std::string letters = "abc xyz,09";

  std::vector<std::string> script;
  for (int i = 0; i < 20'000; ++i) {
    const auto choice = random() % 100;
    if (choice < 45) {
      script.emplace_back(1, letters[random() % letters.size()]);
    } else if (choice < 47) {
      script.push_back(kEnter);
    } else {
      script.push_back(key_set[random() % key_set.size()]);
    }
  }
  script.push_back(kEnter);
  return script;
}

// Now and then the cursor somewhere else, or past the end of a row.
void MoveTheCursorAtRandom(Console& console, std::mt19937& random) {
  screen::Screen& screen = console.screen();
  if (random() % 3 != 0) return;
  const int last_row = screen.FunctionKeyLineOn() ? 24 : 25;
  console.Locate(1 + static_cast<int>(random() % last_row), 1 + static_cast<int>(random() % 80));
  if (random() % 4 == 0) {
    console.Locate(screen.Row(), 80);
    console.Print("|", false);  // past the end
  }
}

TEST_P(LineEditorFuzzTest, RandomKeysKeepTheTextAndCursorInBounds) {
  std::mt19937 random(20240611);
  const std::vector<std::string> script = RandomKeys(random);
  ScriptedHost host(script, /*stdout_is_screen=*/true, GetParam());
  Console console(host);
  console.ClearScreen();
  int calls = 0;
  while (host.consumed().size() < script.size()) {
    screen::Screen& screen = console.screen();
    MoveTheCursorAtRandom(console, random);
    const int start_row = screen.PastEnd() ? screen.Row() + 1 : screen.Row();
    const int start_column = screen.PastEnd() ? 1 : screen.Column();
    // Five rows of text and cursor, and a line end, stay above row 25 from row 19.
    const bool can_scroll = start_row > 19;

    const std::string text = LineInput(console, random() % 2 == 0);
    ++calls;
    ASSERT_LE(text.size(), kMaxLineLength);
    ASSERT_GE(screen.Row(), 1);
    ASSERT_LE(screen.Row(), 25);
    ASSERT_GE(screen.Column(), 1);
    ASSERT_LE(screen.Column(), 80);
    if (!can_scroll) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t linear = static_cast<std::size_t>(start_column - 1) + i;
        ASSERT_EQ(
            screen.At(start_row + static_cast<int>(linear / 80), static_cast<int>(linear % 80) + 1)
                .glyph,
            static_cast<unsigned char>(text[i]))
            << "call " << calls << ", character " << i;
      }
    }
  }
  EXPECT_GT(calls, 100);
  for (const screen::Screen& at_wait : host.screens_at_waits()) {
    ASSERT_TRUE(at_wait.CursorVisible());
    ASSERT_GE(at_wait.Row(), 1);
    ASSERT_LE(at_wait.Row(), 25);
  }
}

INSTANTIATE_TEST_SUITE_P(Typing, LineEditorFuzzTest,
                         ::testing::Values(Typing::kOneKeyPerWait, Typing::kAllAhead),
                         [](const auto& test_info) {
                           return test_info.param == Typing::kAllAhead ? "AllAhead"
                                                                       : "OneKeyPerWait";
                         });

}  // namespace
}  // namespace kelvor::console
