#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "app/shell/menu_drawing.h"
#include "console/console.h"
#include "screen/cp437.h"
#include "support/scripted_host.h"
#include "support/terminal_output_check.h"
#include "support/vterm_screen.h"

namespace kelvor::terminal {
namespace {

using test_support::Brights;
using test_support::TerminalCursorShape;
using test_support::VtermScreen;

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// How the emulated terminal is read for a colour form.
Brights BrightsOf(ColourForm form) {
  switch (form) {
    case ColourForm::kBoldBrights:
      return Brights::kBold;
    case ColourForm::kBrightCodes:
    case ColourForm::kIndexedBrights:
      return Brights::kPalette;
    case ColourForm::kVgaRgb:
      return Brights::kVgaRgb;
  }
  return Brights::kPalette;
}

bool Contains(std::string_view bytes, std::string_view part) {
  return bytes.find(part) != std::string_view::npos;
}

// A renderer and the emulated terminal its bytes go to. The emulator is UTF-8 and erases in
// the current background; the bytes are adapted to show what a terminal with the renderer's
// capabilities would: raw code page 437 is decoded, without back-colour-erase an erase
// leaves the default background, and where LF does not move straight down every LF becomes
// CR LF, as a BBS makes it of its door's.
class Terminal {
 public:
  explicit Terminal(TerminalCapabilities capabilities, int rows = 25, int columns = 80)
      : capabilities_(capabilities), renderer_(capabilities), vterm_(rows, columns) {
    renderer_.SetWindowSize(rows, columns);
    renderer_.Invalidate();
  }

  std::string Present(const screen::Screen& screen) { return Show(renderer_.Present(screen)); }
  std::string Finish(const screen::Screen& screen) { return Show(renderer_.Finish(screen)); }
  std::string Notice(const std::string& text) { return Show(renderer_.Notice(text)); }
  void Resize(int rows, int columns) {
    vterm_.SetSize(rows, columns);
    renderer_.SetWindowSize(rows, columns);
    renderer_.Invalidate();
  }

  VtermScreen& vterm() { return vterm_; }
  // Control bytes other than CR and LF found outside escape sequences so far.
  int stray_controls() const { return stray_controls_; }
  // LFs without a CR before them, where LF does not move straight down.
  int bare_line_feeds() const { return bare_line_feeds_; }
  // Bytes that could scroll the terminal: an LF on the last shown row, anything but a cursor
  // movement after a glyph in its last column.
  const std::string& scroll_risks() const { return scroll_risks_; }

  // Every cell of rows [first, last] of the model shows on the terminal, offset rows up.
  ::testing::AssertionResult Shows(const screen::Screen& screen, int last_row = screen::kRows,
                                   int offset = 0, int first_row = 1) const {
    const Brights brights = BrightsOf(capabilities_.colour_form);
    std::ostringstream faults;
    int count = 0;
    for (int row = first_row; row <= last_row; ++row) {
      for (int column = 1; column <= screen::kColumns; ++column) {
        const screen::Cell& cell = screen.At(row, column);
        const std::string text = vterm_.TextAt(row - offset, column);
        const auto attribute = vterm_.AttributeAt(row - offset, column, brights);
        // A blank's foreground cannot be seen: a blank erased in a bold pen shows right.
        const bool blank = cell.glyph == ' ' || cell.glyph == 0;
        if (GlyphShows(cell.glyph, text) &&
            (attribute == cell.attribute ||
             (blank && text == " " && vterm_.ShowsBlankIn(row - offset, column, cell.attribute)))) {
          continue;
        }
        if (++count <= 5) {
          faults << "\n  " << row << "," << column << ": model glyph " << int{cell.glyph}
                 << " attribute " << int{cell.attribute} << ", terminal \"" << text
                 << "\" attribute " << (attribute ? std::to_string(*attribute) : "none");
        }
      }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << faults.str();
  }

 private:
  std::string Show(std::string bytes) {
    std::string seen = capabilities_.cp437_glyphs ? DecodeCp437(bytes) : bytes;
    if (!capabilities_.back_colour_erase) seen = EraseInDefaultColours(seen);
    if (!capabilities_.line_feed_moves_down) seen = LineFeedsAsNewLines(seen);
    for (std::size_t at = 0; at < seen.size();) {
      const std::size_t length = TokenLength(seen, at);
      FeedWatchingTheLastRow(std::string_view(seen).substr(at, length));
      at += length;
    }
    return bytes;
  }

  // One escape sequence, control byte or UTF-8 character.
  static std::size_t TokenLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t end = at + 1;
    if (lead == 0x1B && end < bytes.size()) {
      if (bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      }
      return std::min(end + 1, bytes.size()) - at;
    }
    while (lead >= 0xC0 && end < bytes.size() && (bytes[end] & 0xC0) == 0x80) ++end;
    return end - at;
  }

  void FeedWatchingTheLastRow(std::string_view token) {
    const int last_row = std::min(vterm_.rows(), screen::kRows);
    const bool on_last_row = vterm_.CursorRow() == last_row;
    const bool glyph = static_cast<unsigned char>(token[0]) >= 0x20 && token[0] != 0x7F;
    if (after_last_glyph_) {
      const bool movement =
          token == "\r" || (token.size() > 2 && token[1] == '[' &&
                            std::string_view("HABCD").find(token.back()) != std::string_view::npos);
      if (!movement) scroll_risks_ += " after the last glyph: \"" + std::string(token) + "\"";
    }
    if (on_last_row && token == "\n") scroll_risks_ += " LF on the last row";
    after_last_glyph_ = glyph && on_last_row && vterm_.CursorColumn() == screen::kColumns;
    vterm_.Feed(token);
  }

  bool GlyphShows(unsigned char glyph, const std::string& text) const {
    if (glyph == 0) return text == " ";
    if (capabilities_.cp437_glyphs && (glyph < 0x20 || glyph == 0x7F)) {
      // A stand-in of the renderer's choice, but a printable one.
      const auto byte = screen::cp437::FromUtf8(text);
      return byte.size() == 1 && static_cast<unsigned char>(byte[0]) >= 0x20 && byte != "\x7f";
    }
    return text == screen::cp437::ToUtf8(std::string(1, static_cast<char>(glyph)));
  }

  // Escape sequences and controls pass unchanged; every other byte is a code page 437 glyph.
  std::string DecodeCp437(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        std::size_t end = i + 1;
        if (end < bytes.size() && bytes[end] == '[') {
          ++end;
          while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        }
        out += bytes.substr(i, end + 1 - i);
        i = end;
      } else if (byte < 0x20 || byte == 0x7F) {
        if (byte != '\r' && byte != '\n') ++stray_controls_;
        out += static_cast<char>(byte);
      } else {
        screen::cp437::AppendUtf8(out, screen::cp437::ToUnicode(byte));
      }
    }
    return out;
  }

  std::string LineFeedsAsNewLines(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        if (i == 0 || bytes[i - 1] != '\r') ++bare_line_feeds_;
        out += '\r';
      }
      out += bytes[i];
    }
    return out;
  }

  static std::string EraseInDefaultColours(std::string bytes) {
    const std::string erase = "\x1b[2J";
    const std::string plain_erase =
        "\x1b"
        "7\x1b[0m\x1b[2J\x1b"
        "8";
    for (auto at = bytes.find(erase); at != std::string::npos;
         at = bytes.find(erase, at + plain_erase.size())) {
      bytes.replace(at, erase.size(), plain_erase);
    }
    return bytes;
  }

  TerminalCapabilities capabilities_;
  Renderer renderer_;
  VtermScreen vterm_;
  int stray_controls_ = 0;
  int bare_line_feeds_ = 0;
  std::string scroll_risks_;
  bool after_last_glyph_ = false;
};

// What terminfo says of xterm-256color: every capability the renderer can use.
constexpr TerminalCapabilities kXterm = {.colour_form = ColourForm::kBrightCodes,
                                         .back_colour_erase = true,
                                         .cp437_glyphs = false,
                                         .linux_console_cursor = false,
                                         .erase_characters = true};

struct Setup {
  const char* name;
  TerminalCapabilities capabilities;
};
const Setup kSetups[] = {
    {"xterm", kXterm},
    {"linux_console",
     {.colour_form = ColourForm::kBoldBrights,
      .back_colour_erase = true,
      .cp437_glyphs = false,
      .linux_console_cursor = true,
      .erase_characters = true}},
    {"no_bce",
     {.colour_form = ColourForm::kBrightCodes,
      .back_colour_erase = false,
      .cp437_glyphs = false,
      .linux_console_cursor = false,
      .erase_characters = true}},
    {"cp437",
     {.colour_form = ColourForm::kBrightCodes,
      .back_colour_erase = true,
      .cp437_glyphs = true,
      .linux_console_cursor = false,
      .erase_characters = true}},
    {"vga_rgb",
     {.colour_form = ColourForm::kVgaRgb,
      .back_colour_erase = true,
      .cp437_glyphs = false,
      .linux_console_cursor = false,
      .erase_characters = true}},
    {"no_erase",
     {.colour_form = ColourForm::kBrightCodes,
      .back_colour_erase = true,
      .cp437_glyphs = false,
      .linux_console_cursor = false,
      .erase_characters = false}},
    // A BBS's door: the built-in capabilities, code page 437, and every LF made CR LF.
    {"bbs_door",
     {.colour_form = ColourForm::kBoldBrights,
      .back_colour_erase = false,
      .cp437_glyphs = true,
      .linux_console_cursor = false,
      .erase_characters = false,
      .line_feed_moves_down = false}},
};

void PrintTo(const Setup& setup, std::ostream* os) {
  *os << setup.name;
}

class RendererOnTerminal : public ::testing::TestWithParam<Setup> {
 protected:
  void DrawStartScreen() {
    console_.ClearScreen();
    shell::DrawMainScreen(console_, network::NetworkSettings{});
    shell::DrawBeginMenu(console_, shell::BeginMenuItem::kBegin);
  }
  screen::Screen& screen() { return console_.screen(); }
  // What any renderer has to send for the cells that differ: their glyphs, and for each run
  // of them in one colour along a row, a cursor move and a colour change: 15 bytes at most
  // (45 with both colours in 24-bit SGR).
  std::size_t BytesNeeded(const screen::Screen& before, const screen::Screen& after) const {
    std::size_t bytes = 0;
    for (int row = 1; row <= screen::kRows; ++row) {
      for (int column = 1; column <= screen::kColumns; ++column) {
        const screen::Cell& cell = after.At(row, column);
        if (cell == before.At(row, column)) continue;
        const bool run_starts = column == 1 ||
                                after.At(row, column - 1) == before.At(row, column - 1) ||
                                after.At(row, column - 1).attribute != cell.attribute;
        if (run_starts)
          bytes += GetParam().capabilities.colour_form == ColourForm::kVgaRgb ? 45 : 15;
        bytes += GetParam().capabilities.cp437_glyphs
                     ? 1
                     : screen::cp437::ToUtf8(std::string(1, static_cast<char>(cell.glyph))).size();
      }
    }
    return bytes;
  }
  void TearDown() override {
    EXPECT_EQ(terminal_.vterm().ScrolledRows(), 0);
    EXPECT_EQ(terminal_.stray_controls(), 0);
    EXPECT_EQ(terminal_.bare_line_feeds(), 0);
    EXPECT_EQ(terminal_.scroll_risks(), "");
  }

  test_support::ScriptedHost host_;
  console::Console console_{host_};
  Terminal terminal_{GetParam().capabilities};
};

INSTANTIATE_TEST_SUITE_P(Terminals, RendererOnTerminal, ::testing::ValuesIn(kSetups),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_P(RendererOnTerminal, MenuMovesShowTheModelInFewBytes) {
  using shell::BeginMenuItem;
  DrawStartScreen();
  const std::string first = terminal_.Present(screen());
  EXPECT_LT(first.size(), 12000u);
  EXPECT_TRUE(Contains(first, kHideCursor));
  EXPECT_TRUE(terminal_.Shows(screen()));
  EXPECT_FALSE(terminal_.vterm().CursorVisible());

  // A move within a drop-down stays under 200 bytes; any move costs no more than its changes
  // need.
  struct Move {
    const char* key;
    std::function<void(console::Console&)> draw;
    bool within_drop_down;
  };
  const Move moves[] = {
      {"Down to Exit", [](console::Console& c) { shell::SelectBeginItem(c, BeginMenuItem::kExit); },
       true},
      {"Up to Begin", [](console::Console& c) { shell::DrawBeginMenu(c, BeginMenuItem::kBegin); },
       true},
      {"Right to the Echos drop-down", shell::OpenEchosMenu, false},
      {"Down to Print",
       [](console::Console& c) { shell::SelectEchosItem(c, shell::EchosMenuItem::kPrint); }, true},
      {"Right to the Exit title", shell::DrawExitTitle, false},
      {"Left to the Echos drop-down", shell::DrawEchosMenu, false},
      {"Left to the main screen",
       [](console::Console& c) {
         shell::DrawMainScreen(c, network::NetworkSettings{});
         shell::DrawBeginMenu(c, BeginMenuItem::kBegin);
       },
       false},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.key);
    const screen::Screen before = screen();
    move.draw(console_);
    const std::string bytes = terminal_.Present(screen());
    if (move.within_drop_down) {
      EXPECT_LT(bytes.size(), 200u);
    }
    EXPECT_LE(bytes.size(), BytesNeeded(before, screen()));
    EXPECT_TRUE(terminal_.Shows(screen()));
    EXPECT_EQ(terminal_.Present(screen()), "");
  }
}

TEST_P(RendererOnTerminal, EveryGlyphAndAttributeShows) {
  for (int row = 1; row <= screen::kRows; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      const int index = (row - 1) * screen::kColumns + column - 1;
      screen().At(row, column) = screen::Cell{static_cast<unsigned char>(index),
                                              static_cast<screen::Attribute>(index / 7)};
    }
  }
  terminal_.Present(screen());
  EXPECT_TRUE(terminal_.Shows(screen()));
}

// Each colour form states every PC colour: the terminal's numbering (red 1, blue 4) with the
// brights as 90-97 or as bold, or the PC's exact VGA colour in 24-bit SGR.
TEST(RendererColours, PcColoursAreSentInEachForm) {
  struct Case {
    screen::Attribute attribute;
    int palette_foreground;  // as 90-97 codes, and the VGA colour's index in 24-bit colour
    int bold_foreground;
    bool bold;
    int background;
    bool blink;
  };
  const Case cases[] = {
      {0x00, 0, 0, false, 0, false}, {0x01, 4, 4, false, 0, false}, {0x04, 1, 1, false, 0, false},
      {0x13, 6, 6, false, 4, false}, {0x36, 3, 3, false, 6, false}, {0x47, 7, 7, false, 1, false},
      {0x08, 8, 0, true, 0, false},  {0x09, 12, 4, true, 0, false}, {0x7E, 11, 3, true, 7, false},
      {0x0F, 15, 7, true, 0, false}, {0x9B, 14, 6, true, 4, true},  {0x81, 4, 4, false, 0, true},
  };
  for (const ColourForm form : {ColourForm::kBrightCodes, ColourForm::kIndexedBrights,
                                ColourForm::kBoldBrights, ColourForm::kVgaRgb}) {
    Terminal terminal({.colour_form = form, .back_colour_erase = true});
    screen::Screen screen;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      screen.At(1, 1 + i) = screen::Cell{'x', cases[i].attribute};
    }
    const std::string bytes = terminal.Present(screen);
    EXPECT_EQ(Contains(bytes, "38;2;"), form == ColourForm::kVgaRgb);
    EXPECT_EQ(Contains(bytes, "38;5;"), form == ColourForm::kIndexedBrights);
    EXPECT_EQ(Contains(bytes, "\x1b[9") || Contains(bytes, ";9"), form == ColourForm::kBrightCodes);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE("form " + std::to_string(static_cast<int>(form)) + ", attribute " +
                   std::to_string(c.attribute));
      const test_support::TerminalCell cell = terminal.vterm().CellAt(1, 1 + i);
      const bool bold_form = form == ColourForm::kBoldBrights;
      EXPECT_EQ(cell.foreground, bold_form ? c.bold_foreground : c.palette_foreground);
      EXPECT_EQ(cell.bold, bold_form && c.bold);
      EXPECT_EQ(cell.rgb, form == ColourForm::kVgaRgb);
      EXPECT_EQ(cell.background, c.background);
      EXPECT_EQ(cell.blink, c.blink);
    }
  }
}

// Each family of terminals gets the colour form it takes: the bright codes 90-97 on xterm and
// its kin, screen and tmux whatever colours their entry counts; on shellinabox, which reads
// neither 90-97 nor bold as a colour alone, the 256-colour indexes 8-15; bold only on the
// Linux console, vt100-like and plain ANSI terminals; the PC's exact colours where the
// terminal declares 24-bit colour, unless its palette is to be kept (and never on the console
// or shellinabox). Pinned as the bytes of bright yellow on blue after the erase's grey on black.
TEST(RendererColours, EachTerminalFamilyGetsItsColourForm) {
  struct Case {
    ColourFacts facts;
    const char* sgr;
  };
  constexpr const char* kBrightCodes = "\x1b[93;44m";
  constexpr const char* kBold = "\x1b[1;33;44m";
  constexpr const char* kIndexed = "\x1b[38;5;11;44m";
  constexpr const char* kVga = "\x1b[38;2;255;255;85;48;2;0;0;170m";
  const Case cases[] = {
      {{.term = "xterm", .colours = 8}, kBrightCodes},
      {{.term = "xterm-256color", .colours = 256}, kBrightCodes},
      {{.term = "xterm", .colours = 8, .shellinabox = true}, kIndexed},
      {{.term = "xterm-256color", .colours = 256, .shellinabox = true}, kIndexed},
      {{.term = "screen", .colours = 8}, kBrightCodes},
      {{.term = "screen.xterm-256color", .colours = 256}, kBrightCodes},
      {{.term = "tmux-256color", .colours = 256}, kBrightCodes},
      {{.term = "rxvt-unicode", .colours = 88}, kBrightCodes},
      {{.term = "putty", .colours = 8}, kBrightCodes},
      {{.term = "konsole", .colours = 8}, kBrightCodes},
      {{.term = "made-up-16", .colours = 16}, kBrightCodes},
      {{.term = "linux", .colours = 8}, kBold},
      {{.term = "linux-16color", .colours = 16}, kBold},
      {{.term = "vt100", .colours = 8}, kBold},
      {{.term = "vt220", .colours = 8}, kBold},
      {{.term = "ansi", .colours = 8}, kBold},
      {{.term = "pcansi", .colours = 8}, kBold},
      {{.term = "ansi-bbs", .colours = 8}, kBold},
      {{.term = "xterm-256color", .colours = 256, .declares_24_bit = true}, kVga},
      {{.term = "foot", .colours = 256, .declares_24_bit = true}, kVga},
      {{.term = "ansi", .colours = 8, .declares_24_bit = true}, kVga},
      {{.term = "xterm-256color", .colours = 256, .declares_24_bit = true, .keep_palette = true},
       kBrightCodes},
      {{.term = "xterm", .colours = 8, .declares_24_bit = true, .shellinabox = true}, kIndexed},
      {{.term = "linux", .colours = 8, .declares_24_bit = true}, kBold},
  };
  screen::Screen screen;
  for (int column = 1; column <= screen::kColumns; ++column) {
    screen.At(3, column) = screen::Cell{'=', 0x1E};
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.facts.term) + (c.facts.declares_24_bit ? ", 24-bit" : "") +
                 (c.facts.shellinabox ? ", shellinabox" : "") +
                 (c.facts.keep_palette ? ", palette kept" : ""));
    Terminal terminal({.colour_form = ChooseColourForm(c.facts), .back_colour_erase = true});
    const std::string bytes = terminal.Present(screen);
    std::string start = bytes.substr(0, 60);
    std::replace(start.begin(), start.end(), '\x1b', '^');
    EXPECT_TRUE(Contains(bytes, c.sgr)) << start;
    EXPECT_TRUE(terminal.Shows(screen));
  }
}

TEST_P(RendererOnTerminal, RandomEditsShowCellForCell) {
  DrawStartScreen();
  terminal_.Present(screen());
  std::mt19937 random(1987);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 60; ++round) {
    const int edits = pick(1, 40);
    for (int i = 0; i < edits; ++i) {
      // The last column and the last row are where scrolling would start.
      const int row = pick(0, 3) == 0 ? screen::kRows : pick(1, screen::kRows);
      const int column = pick(0, 3) == 0 ? screen::kColumns : pick(1, screen::kColumns);
      screen().At(row, column) = screen::Cell{static_cast<unsigned char>(pick(0, 255)),
                                              static_cast<screen::Attribute>(pick(0, 255))};
    }
    if (pick(0, 2) == 0) {
      screen().MoveTo(pick(1, screen::kRows), pick(1, screen::kColumns));
      screen().ShowCursor(pick(0, 1) == 0 ? screen::CursorShape::kUnderline
                                          : screen::CursorShape::kHalfBlock);
    } else {
      screen().HideCursor();
    }
    SCOPED_TRACE("round " + std::to_string(round));
    terminal_.Present(screen());
    ASSERT_TRUE(terminal_.Shows(screen()));
    ASSERT_EQ(terminal_.vterm().CursorVisible(), screen().CursorVisible());
    if (screen().CursorVisible()) {
      EXPECT_EQ(terminal_.vterm().CursorRow(), screen().Row());
      EXPECT_EQ(terminal_.vterm().CursorColumn(), screen().Column());
    }
  }
}

TEST_P(RendererOnTerminal, RunsOfLikeCellsShowCellForCell) {
  DrawStartScreen();
  terminal_.Present(screen());
  std::mt19937 random(2024);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 80; ++round) {
    for (int runs = pick(1, 6); runs > 0; --runs) {
      // Blanks (some blinking, some bright) and glyphs, often up to the last column.
      const int row = pick(0, 3) == 0 ? screen::kRows : pick(1, screen::kRows);
      const int first = pick(1, screen::kColumns);
      const int last = pick(0, 1) == 0 ? screen::kColumns : pick(first, screen::kColumns);
      const auto glyph = static_cast<unsigned char>(pick(0, 1) == 0 ? ' ' : pick(0, 255));
      const auto attribute = static_cast<screen::Attribute>(pick(0, 255));
      for (int column = first; column <= last; column += pick(0, 4) == 0 ? 2 : 1) {
        screen().At(row, column) = screen::Cell{glyph, attribute};
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    terminal_.Present(screen());
    ASSERT_TRUE(terminal_.Shows(screen()));
  }
}

// A run of one glyph goes out glyph by glyph, never as a repeat (REP), even where terminfo
// claims `rep`; runs of blanks are erased where the terminal has ECH.
TEST(RendererRuns, NeverARepeatAndEraseOnlyWhereTheTerminalHasIt) {
  screen::Screen screen;
  for (int column = 2; column <= 79; ++column) screen.At(3, column) = screen::Cell{'=', 0x1E};
  screen::Screen blanked = screen;
  for (int column = 2; column <= screen::kColumns; ++column)
    blanked.At(3, column) = screen::Cell{' ', 0x17};
  for (int column = 10; column <= 69; ++column) blanked.At(5, column) = screen::Cell{' ', 0x47};
  blanked.At(5, 70) = screen::Cell{'x', 0x47};

  Terminal xterm(kXterm);
  xterm.Present(screen::Screen{});
  const std::string run = xterm.Present(screen);
  EXPECT_GT(run.size(), 78u);
  EXPECT_EQ(test_support::ControlSequences(run, 'b'), 0);
  EXPECT_TRUE(xterm.Shows(screen));
  EXPECT_LT(xterm.Present(blanked).size(), 40u);
  EXPECT_TRUE(xterm.Shows(blanked));

  Terminal plain({.colour_form = ColourForm::kBrightCodes,
                  .back_colour_erase = true,
                  .cp437_glyphs = false,
                  .linux_console_cursor = false,
                  .erase_characters = false});
  plain.Present(screen::Screen{});
  const std::string glyphs = plain.Present(screen);
  EXPECT_GT(glyphs.size(), 78u);
  EXPECT_EQ(test_support::ControlSequences(glyphs, 'b'), 0);
  EXPECT_TRUE(plain.Shows(screen));
  EXPECT_FALSE(Contains(plain.Present(blanked), "X"));
  EXPECT_TRUE(plain.Shows(blanked));
}

// On an 8-colour terminal a bright foreground is bold, which an erase does not paint; but a
// blank's foreground cannot be seen, so bright blanks are erased all the same. Blinking ones,
// which an erase would show steady, are written.
TEST(RendererRuns, BrightBlanksAreErasedOnAnEightColourTerminalAndBlinkingOnesWritten) {
  const TerminalCapabilities linux_console = {.colour_form = ColourForm::kBoldBrights,
                                              .back_colour_erase = true,
                                              .cp437_glyphs = false,
                                              .linux_console_cursor = true,
                                              .erase_characters = true};
  screen::Screen bright;
  for (int column = 2; column <= screen::kColumns; ++column)
    bright.At(3, column) = screen::Cell{' ', 0x1E};
  for (int column = 10; column <= 69; ++column) bright.At(5, column) = screen::Cell{' ', 0x4F};
  bright.At(5, 70) = screen::Cell{'x', 0x4F};
  Terminal terminal(linux_console);
  terminal.Present(screen::Screen{});
  const std::string erased = terminal.Present(bright);
  EXPECT_TRUE(Contains(erased, "\x1b[K")) << "row 3 to its end";
  EXPECT_TRUE(Contains(erased, "\x1b[60X")) << "row 5, columns 10-69";
  EXPECT_LT(erased.size(), 60u);
  EXPECT_TRUE(terminal.Shows(bright));

  screen::Screen blinking = bright;
  for (int column = 10; column <= 69; ++column) blinking.At(5, column) = screen::Cell{' ', 0xCF};
  const std::string written = terminal.Present(blinking);
  EXPECT_FALSE(Contains(written, "X"));
  EXPECT_GE(written.size(), 60u);
  EXPECT_TRUE(terminal.Shows(blinking));
}

// A blank is drawn by its background and blink alone: one whose foreground alone changes is
// not sent again, blanks in several foregrounds are erased as one run, and blanks take the
// foreground of the glyph after them, so that one SGR serves both.
TEST(RendererRuns, BlanksAreDrawnByTheirBackgroundAndBlinkAlone) {
  for (const ColourForm form : {ColourForm::kBrightCodes, ColourForm::kBoldBrights}) {
    SCOPED_TRACE(static_cast<int>(form));
    Terminal terminal({.colour_form = form,
                       .back_colour_erase = true,
                       .cp437_glyphs = false,
                       .linux_console_cursor = false,
                       .erase_characters = true});
    screen::Screen screen;
    for (int column = 10; column <= 69; ++column) {
      screen.At(5, column) =
          screen::Cell{' ', static_cast<screen::Attribute>(column % 2 == 0 ? 0x47 : 0x4E)};
    }
    screen.At(5, 70) = screen::Cell{'x', 0x4E};
    terminal.Present(screen::Screen{});
    const std::string erased = terminal.Present(screen);
    EXPECT_TRUE(Contains(erased, "\x1b[60X")) << "one erase for columns 10-69";
    EXPECT_EQ(test_support::ControlSequences(erased, 'm'), 1)
        << "the blanks take the foreground of the x after them: one SGR for both";
    EXPECT_TRUE(terminal.Shows(screen));

    for (int column = 10; column <= 69; ++column) screen.At(5, column).attribute = 0x41;
    EXPECT_EQ(terminal.Present(screen), "");
    EXPECT_TRUE(terminal.Shows(screen));
  }
}

// A row that becomes a text among blanks, where it held other cells before, is erased to its
// end first and the text written after: one erase, no ECH.
TEST(RendererRuns, ARowBecomingTextAmongBlanksIsErasedFirst) {
  screen::Screen filled;
  for (int column = 1; column <= screen::kColumns; ++column) {
    filled.At(10, column) = screen::Cell{static_cast<unsigned char>('A' + column % 26), 0x07};
  }
  screen::Screen text = filled;
  for (int column = 1; column <= screen::kColumns; ++column)
    text.At(10, column) = screen::Cell{' ', 0x07};
  for (int i = 0; i < 5; ++i)
    text.At(10, 30 + i) = screen::Cell{static_cast<unsigned char>("Hello"[i]), 0x0E};
  // Where the row's end stays as it was, erasing to the end would cost more: ECH then.
  screen::Screen kept_end = filled;
  for (int column = 2; column <= 60; ++column) kept_end.At(10, column) = screen::Cell{' ', 0x07};

  Terminal terminal(kXterm);
  terminal.Present(filled);
  const std::string bytes = terminal.Present(text);
  EXPECT_EQ(test_support::ControlSequences(bytes, 'K'), 1);
  EXPECT_EQ(test_support::ControlSequences(bytes, 'X'), 0);
  EXPECT_LE(bytes.size(), 30u) << "against 33 for ECH, the text and EL";
  EXPECT_TRUE(terminal.Shows(text));

  terminal.Present(filled);
  const std::string kept = terminal.Present(kept_end);
  EXPECT_EQ(test_support::ControlSequences(kept, 'K'), 0);
  EXPECT_EQ(test_support::ControlSequences(kept, 'X'), 1);
  EXPECT_TRUE(terminal.Shows(kept_end));
}

TEST(RendererRuns, NoRepeatAfterAMultiByteGlyph) {
  screen::Screen shaded;
  for (int column = 2; column <= 79; ++column)
    shaded.At(3, column) = screen::Cell{0xB1, 0x07};  // "▒"
  Terminal xterm(kXterm);
  xterm.Present(screen::Screen{});
  const std::string bytes = xterm.Present(shaded);
  EXPECT_FALSE(Contains(bytes, "\x1b[77b")) << "UTF-8: every glyph of the run goes out";
  EXPECT_GE(bytes.size(), 78u * 3);
  EXPECT_TRUE(xterm.Shows(shaded));
}

TEST_P(RendererOnTerminal, NoticeClearsAndTheNextPresentRepaints) {
  DrawStartScreen();
  terminal_.Present(screen());
  terminal_.Notice("The window is too small.");
  EXPECT_EQ(terminal_.vterm().TextAt(1, 1), "T");
  EXPECT_EQ(terminal_.vterm().TextAt(1, 24), ".");
  EXPECT_EQ(terminal_.vterm().CellAt(12, 30).text, " ");
  EXPECT_EQ(terminal_.vterm().CellAt(12, 30).background, -1);
  terminal_.Present(screen());
  EXPECT_TRUE(terminal_.Shows(screen()));
}

// Fills the screen's rows [first, last] with text in 7/0, every column.
void FillRows(screen::Screen& screen, int first, int last) {
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      screen.At(row, column) =
          screen::Cell{static_cast<unsigned char>('A' + (row + column) % 26), 0x07};
    }
  }
}

TEST(RendererWindow, TwentyFourRowsLeaveRowTwentyFiveOutAndNeverScroll) {
  Terminal terminal(kXterm, 24, 80);
  screen::Screen screen;
  FillRows(screen, 1, screen::kRows);
  terminal.Present(screen);
  EXPECT_TRUE(terminal.Shows(screen, 24));
  screen.At(24, 80) = screen::Cell{'#', 0x1E};
  screen.At(25, 1) = screen::Cell{'@', 0x1E};
  screen.At(1, 1) = screen::Cell{'%', 0x1E};
  screen.MoveTo(24, 80);
  screen.ShowCursor(screen::CursorShape::kUnderline);
  terminal.Present(screen);
  EXPECT_TRUE(terminal.Shows(screen, 24));
  EXPECT_EQ(terminal.vterm().CursorRow(), 24);
  EXPECT_EQ(terminal.vterm().CursorColumn(), 80);

  // Grown to 25 rows: everything again, row 25 now included.
  screen.At(24, 80).glyph = '&';
  screen.HideCursor();
  terminal.Present(screen);
  terminal.Resize(25, 80);
  terminal.Present(screen);
  EXPECT_TRUE(terminal.Shows(screen));
  EXPECT_EQ(terminal.vterm().ScrolledRows(), 0);
  EXPECT_EQ(terminal.scroll_risks(), "");
}

TEST(RendererWindow, BiggerWindowIsClearedOnceAndNeverTouchedAgain) {
  Terminal terminal(kXterm, 30, 100);
  VtermScreen& vterm = terminal.vterm();
  for (int row = 1; row <= 30; ++row) {
    vterm.Feed("\x1b[" + std::to_string(row) + "H\x1b[44m" + std::string(100, '#'));
  }
  const auto outside = [](int row, int column) {
    return row > screen::kRows || column > screen::kColumns;
  };
  const auto expect_outside = [&](const char* when, auto&& expected) {
    for (int row = 1; row <= 30; ++row) {
      for (int column = 1; column <= 100; ++column) {
        if (!outside(row, column)) continue;
        const test_support::TerminalCell cell = vterm.CellAt(row, column);
        ASSERT_TRUE(expected(row, column, cell)) << when << " " << row << "," << column << " \""
                                                 << cell.text << "\" on " << cell.background;
      }
    }
  };
  screen::Screen screen;
  FillRows(screen, 1, screen::kRows);
  terminal.Present(screen);
  EXPECT_TRUE(terminal.Shows(screen));
  expect_outside("after the first present", [](int, int, const test_support::TerminalCell& cell) {
    return cell.text == " " && cell.background == 0;
  });

  // Marks outside, written behind the renderer's back (the cursor and pen kept).
  vterm.Feed(
      "\x1b"
      "7\x1b[26;1H@\x1b[1;81H@\x1b[25;81H@\x1b[30;100H@\x1b"
      "8");
  const auto marked = [](int row, int column) {
    return (row == 26 && column == 1) || (row == 1 && column == 81) ||
           (row == 25 && column == 81) || (row == 30 && column == 100);
  };
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    for (int row = 1; row <= screen::kRows; ++row) {
      screen.At(row, screen::kColumns) =
          screen::Cell{static_cast<unsigned char>(random() % 256),
                       static_cast<screen::Attribute>(random() % 256)};
    }
    screen.At(screen::kRows, 1 + static_cast<int>(random() % screen::kColumns)).glyph = '*';
    // A coloured blank tail: erasing it must stop at column 80.
    const int blank_row = 1 + static_cast<int>(random() % screen::kRows);
    const auto blank = screen::Cell{' ', static_cast<screen::Attribute>(random() % 128)};
    for (int column = 1 + static_cast<int>(random() % screen::kColumns); column <= screen::kColumns;
         ++column) {
      screen.At(blank_row, column) = blank;
    }
    terminal.Present(screen);
    ASSERT_TRUE(terminal.Shows(screen));
  }
  expect_outside(
      "after later presents", [&](int row, int column, const test_support::TerminalCell& cell) {
        return marked(row, column) ? cell.text == "@" : cell.text == " " && cell.background == 0;
      });
  EXPECT_EQ(vterm.ScrolledRows(), 0);
  EXPECT_EQ(terminal.scroll_risks(), "");
}

TEST(RendererCursor, VisibilityAndShapeAreSentWhenTheyChange) {
  struct Case {
    const char* name;
    TerminalCapabilities capabilities;
    screen::CursorShape shape;
    std::string_view shape_bytes;
    std::string_view default_shape_bytes;
    std::optional<TerminalCursorShape> emulated_shape;  // libvterm knows DECSCUSR only
  };
  const Case cases[] = {
      {"underline",
       {},
       screen::CursorShape::kUnderline,
       "\x1b[4 q",
       "\x1b[0 q",
       TerminalCursorShape::kUnderline},
      {"half block as a block",
       {},
       screen::CursorShape::kHalfBlock,
       "\x1b[2 q",
       "\x1b[0 q",
       TerminalCursorShape::kBlock},
      {"linux underline",
       {.colour_form = ColourForm::kBoldBrights,
        .back_colour_erase = true,
        .linux_console_cursor = true},
       screen::CursorShape::kUnderline,
       "\x1b[?2c",
       "\x1b[?0c",
       std::nullopt},
      {"linux half block",
       {.colour_form = ColourForm::kBoldBrights,
        .back_colour_erase = true,
        .linux_console_cursor = true},
       screen::CursorShape::kHalfBlock,
       "\x1b[?4c",
       "\x1b[?0c",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(c.capabilities);
    // The console's sequence goes to terminals that are not the console too; on one that
    // takes it for turning the cursor off the cursor must stay visible.
    if (c.capabilities.linux_console_cursor) terminal.vterm().HideCursorOnConsoleShape();
    test_support::ScriptedHost host;
    console::Console console(host);
    screen::Screen& screen = console.screen();
    console.ClearScreen();
    EXPECT_TRUE(Contains(terminal.Present(screen), kHideCursor));
    EXPECT_FALSE(terminal.vterm().CursorVisible());

    screen.MoveTo(10, 33);
    screen.ShowCursor(c.shape);
    const std::string shown = terminal.Present(screen);
    EXPECT_TRUE(Contains(shown, c.shape_bytes));
    EXPECT_TRUE(Contains(shown, kShowCursor));
    EXPECT_TRUE(terminal.vterm().CursorVisible());
    EXPECT_EQ(terminal.vterm().CursorRow(), 10);
    EXPECT_EQ(terminal.vterm().CursorColumn(), 33);
    if (c.emulated_shape) {
      EXPECT_EQ(terminal.vterm().CursorShape(), *c.emulated_shape);
    }
    EXPECT_EQ(terminal.Present(screen), "");

    // Past the end of a row the cursor stands in column 80.
    console.Locate(7, 1);
    console.Print(std::string(80, 'x'), false);
    terminal.Present(screen);
    EXPECT_EQ(terminal.vterm().CursorRow(), 7);
    EXPECT_EQ(terminal.vterm().CursorColumn(), 80);

    screen.HideCursor();
    EXPECT_EQ(terminal.Present(screen), kHideCursor);
    screen.ShowCursor(c.shape);
    EXPECT_FALSE(Contains(terminal.Present(screen), c.shape_bytes));
    EXPECT_TRUE(terminal.vterm().CursorVisible());

    screen.ShowCursor(c.shape == screen::CursorShape::kUnderline ? screen::CursorShape::kHalfBlock
                                                                 : screen::CursorShape::kUnderline);
    terminal.Present(screen);
    EXPECT_TRUE(terminal.vterm().CursorVisible()) << "after the second shape";

    const std::string finish = terminal.Finish(screen);
    EXPECT_TRUE(Contains(finish, c.default_shape_bytes));
    EXPECT_TRUE(terminal.vterm().CursorVisible()) << "at the end";
  }
}

// A terminal that takes no cursor-shape sequence (shellinabox prints DECSCUSR's "q") gets
// the cursor shown and placed, in its own shape, and no shape to give back at the end.
TEST(RendererCursor, NoShapeIsSentWhereTheTerminalTakesNone) {
  TerminalCapabilities no_shapes = kXterm;
  no_shapes.cursor_shapes = false;
  Terminal terminal(no_shapes);
  test_support::ScriptedHost host;
  console::Console console(host);
  screen::Screen& screen = console.screen();
  console.ClearScreen();
  terminal.Present(screen);
  for (const screen::CursorShape shape :
       {screen::CursorShape::kUnderline, screen::CursorShape::kHalfBlock}) {
    screen.MoveTo(10, 33);
    screen.ShowCursor(shape);
    const std::string shown = terminal.Present(screen);
    EXPECT_EQ(test_support::ControlSequences(shown, 'q'), 0) << shown;
    EXPECT_TRUE(terminal.vterm().CursorVisible());
    EXPECT_EQ(terminal.vterm().CursorRow(), 10);
    EXPECT_EQ(terminal.vterm().CursorColumn(), 33);
    EXPECT_EQ(terminal.vterm().TextAt(10, 33), " ");
    screen.HideCursor();
    terminal.Present(screen);
  }
  EXPECT_FALSE(Contains(terminal.Finish(screen), " q"));
}

TEST(RendererFinish, PromptGoesBelowEverythingDrawn) {
  struct Case {
    const char* name;
    std::function<void(console::Console&)> draw;
    int final_row;
    int scrolled_rows;
  };
  const Case cases[] = {
      {"content to row 23, cursor on row 20",
       [](console::Console& c) {
         FillRows(c.screen(), 1, 23);
         c.Locate(20, 5);
       },
       24, 0},
      {"rows 20 to 25 blank, cursor on row 20",
       [](console::Console& c) {
         FillRows(c.screen(), 1, 19);
         c.Locate(20, 1);
       },
       20, 0},
      {"a blue blank row 25 counts as drawn",
       [](console::Console& c) {
         FillRows(c.screen(), 1, 10);
         for (int column = 1; column <= screen::kColumns; ++column)
           c.screen().At(25, column).attribute = 0x17;
         c.Locate(12, 1);
       },
       25, 1},
      {"a full screen", [](console::Console& c) { FillRows(c.screen(), 1, screen::kRows); }, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal({});
    test_support::ScriptedHost host;
    console::Console console(host);
    console.ClearScreen();
    c.draw(console);
    terminal.Present(console.screen());
    const std::string finish = terminal.Finish(console.screen());
    // No shape was ever set, so none is restored.
    EXPECT_FALSE(Contains(finish, "\x1b[0 q"));
    VtermScreen& vterm = terminal.vterm();
    EXPECT_EQ(vterm.ScrolledRows(), c.scrolled_rows);
    // The one scroll there may be is the final line end.
    EXPECT_EQ(terminal.scroll_risks(), c.scrolled_rows == 0 ? "" : " LF on the last row");
    EXPECT_EQ(vterm.CursorRow(), c.final_row);
    EXPECT_EQ(vterm.CursorColumn(), 1);
    EXPECT_TRUE(vterm.CursorVisible());
    EXPECT_TRUE(
        terminal.Shows(console.screen(), screen::kRows, c.scrolled_rows, 1 + c.scrolled_rows));
    // What the shell writes next comes in its own colours at the final place.
    vterm.Feed("$");
    EXPECT_EQ(vterm.TextAt(c.final_row, 1), "$");
    EXPECT_EQ(vterm.CellAt(c.final_row, 1).foreground, -1);
    EXPECT_EQ(vterm.CellAt(c.final_row, 1).background, -1);
  }
}

}  // namespace
}  // namespace kelvor::terminal
