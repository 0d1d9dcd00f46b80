#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_strings.h"

namespace kelvor::terminal {
namespace {

using namespace std::string_literals;

#define ESC "\x1b"
#define CSI ESC "["
#define SS3 ESC "O"

// An extended key by its real PC scan code (written out here, not taken from
// key_strings.h, so the table checks the constants too).
std::string X(unsigned char scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
const std::string kEsc = "\x1b";
const std::string kU = console::keys::kUnmappable;

KeyDecoderOptions EraseBs() {
  KeyDecoderOptions options;
  options.erase = 0x08;
  return options;
}
KeyDecoderOptions Cp437() {
  KeyDecoderOptions options;
  options.encoding = InputEncoding::kCp437;
  return options;
}
KeyDecoderOptions EitherCharset() {
  KeyDecoderOptions options;
  options.encoding = InputEncoding::kUtf8OrCp437;
  return options;
}
KeyDecoderOptions Own(std::vector<std::pair<std::string, std::string>> keys) {
  KeyDecoderOptions options;
  options.terminal_keys = std::move(keys);
  return options;
}

struct Row {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;  // the keys the bytes give before any timeout
  bool waits = false;             // Waiting() after the bytes
  std::vector<std::string> after_timeout = {};
  KeyDecoderOptions options = {};
};

Row With(KeyDecoderOptions options, Row row) {
  row.options = std::move(options);
  return row;
}

const Row kDecodedRows[] = {
    // Single bytes.
    {"printable ASCII", "aZ~ 0", {"a", "Z", "~", " ", "0"}},
    {"Enter, Ctrl-J, Tab, Ctrl-C", "\r\n\t\x03", {"\r", "\n", "\t", "\x03"}},
    {"other control bytes as themselves",
     "\x01\x14\x1c\x1d\x1a",
     {"\x01", "\x14", "\x1c", "\x1d", "\x1a"}},
    {"NUL is Ctrl-2", "\0"s, {X(0x03)}},
    {"erase DEL: DEL is Backspace, BS Ctrl-Backspace", "\x7f\x08", {"\x08", "\x7f"}},
    With(EraseBs(),
         {"erase BS: BS is Backspace, DEL Ctrl-Backspace", "\x08\x7f", {"\x08", "\x7f"}}),

    // xterm (and VTE, konsole): CSI and SS3 forms.
    {"xterm CSI arrows", CSI "A" CSI "B" CSI "C" CSI "D", {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
    {"xterm SS3 arrows", SS3 "A" SS3 "B" SS3 "C" SS3 "D", {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
    {"xterm Home End", CSI "H" CSI "F" SS3 "H" SS3 "F", {X(0x47), X(0x4F), X(0x47), X(0x4F)}},
    {"CSI 1~ to 6~",
     CSI "1~" CSI "2~" CSI "3~" CSI "4~" CSI "5~" CSI "6~",
     {X(0x47), X(0x52), X(0x53), X(0x4F), X(0x49), X(0x51)}},
    {"SS3 F1-F4", SS3 "P" SS3 "Q" SS3 "R" SS3 "S", {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
    {"CSI F1-F5",
     CSI "11~" CSI "12~" CSI "13~" CSI "14~" CSI "15~",
     {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
    {"CSI F6-F12",
     CSI "17~" CSI "18~" CSI "19~" CSI "20~" CSI "21~" CSI "23~" CSI "24~",
     {X(0x40), X(0x41), X(0x42), X(0x43), X(0x44), X(0x85), X(0x86)}},
    {"Shift-Tab", CSI "Z", {X(0x0F)}},

    // xterm modifiers (parameter minus 1: 1 Shift, 2 Alt, 4 Ctrl).
    {"Shift-arrows, Home, PgUp, Ins, Del are the plain keys",
     CSI "1;2A" CSI "1;2D" CSI "1;2H" CSI "5;2~" CSI "2;2~" CSI "3;2~",
     {X(0x48), X(0x4B), X(0x47), X(0x49), X(0x52), X(0x53)}},
    {"Ctrl-Left Right Home End PgUp PgDn",
     CSI "1;5D" CSI "1;5C" CSI "1;5H" CSI "1;5F" CSI "5;5~" CSI "6;5~",
     {X(0x73), X(0x74), X(0x77), X(0x75), X(0x84), X(0x76)}},
    {"Shift Ctrl Alt F1", CSI "1;2P" CSI "1;5P" CSI "1;3P", {X(0x54), X(0x5E), X(0x68)}},
    {"Shift Ctrl Alt F4", CSI "1;2S" CSI "1;5S" CSI "1;3S", {X(0x57), X(0x61), X(0x6B)}},
    {"Shift-F5, Ctrl-F6, Alt-F10",
     CSI "15;2~" CSI "17;5~" CSI "21;3~",
     {X(0x58), X(0x63), X(0x71)}},
    {"Shift Ctrl Alt F11 F12",
     CSI "23;2~" CSI "24;2~" CSI "23;5~" CSI "24;5~" CSI "23;3~" CSI "24;3~",
     {X(0x87), X(0x88), X(0x89), X(0x8A), X(0x8B), X(0x8C)}},
    {"SS3 with a modifier (older konsole)", SS3 "2P" SS3 "5A", {X(0x54)}},
    // shellinabox: the modifier alone before the final, in CSI and SS3 alike; Ctrl-Up dropped.
    {"shellinabox Shift Ctrl Alt F1, Ctrl-Left Right Home End PgUp",
     SS3 "2P" SS3 "5P" SS3 "3P" CSI "5D" CSI "5C" SS3 "5H" SS3 "5F" CSI "5;5~" CSI "5A",
     {X(0x54), X(0x5E), X(0x68), X(0x73), X(0x74), X(0x77), X(0x75), X(0x84)}},
    {"Shift-Tab with Shift stays Shift-Tab", CSI "1;2Z", {X(0x0F)}},

    // Keys the PC poll drops vanish whole and leave the next key alone.
    {"Ctrl-Up then x",
     CSI "1;5A"
         "x",
     {"x"}},
    {"Ctrl-Down, Ctrl-Ins, Ctrl-Del",
     CSI "1;5B" CSI "2;5~" CSI "3;5~"
         "x",
     {"x"}},
    {"Alt-Up, Alt-Left, Alt-Home (modifier 3)",
     CSI "1;3A" CSI "1;3D" CSI "1;3H"
         "x",
     {"x"}},
    {"two modifiers: Ctrl-Shift-Left, Ctrl-Alt-F1, Shift-Alt-F1, all three",
     CSI "1;6D" CSI "1;7P" CSI "1;4P" CSI "1;8A"
         "x",
     {"x"}},
    {"Meta",
     CSI "1;9A" CSI "1;10P"
         "x",
     {"x"}},
    {"keypad 5: CSI E, SS3 E, CSI G, Ctrl-keypad 5",
     CSI "E" SS3 "E" CSI "G" CSI "1;5E"
         "x",
     {"x"}},
    {"unknown CSI: 99~, a DA reply, focus, modifyOtherKeys, CSI u",
     CSI "99~" CSI "?1;2c" CSI "I" CSI "27;5;13~" CSI "97;5u"
         "x",
     {"x"}},
    {"malformed parameters",
     CSI "1;2;3A" CSI "2;5A" CSI "1:5A" CSI "1;0A" CSI "~"
         "x",
     {"x"}},
    {"intermediate byte",
     CSI "1 q" CSI "2 ~"
         "x",
     {"x"}},
    {"unknown SS3",
     SS3 "z" SS3 "1;2;3P"
         "x",
     {"x"}},
    {"bracketed paste keeps only the text",
     CSI "200~"
         "ab" CSI "201~",
     {"a", "b"}},
    {"a control byte cuts a sequence short; the byte counts", CSI "1;5\r" CSI "\t", {"\r", "\t"}},
    {"an ESC cuts a sequence short", CSI "1;" CSI "A", {X(0x48)}},
    {"a byte above 0x7E cuts a sequence short", CSI "1\xc3\xa9", {"\x82"}},
    {"over-long sequence dropped up to its final byte",
     CSI + std::string(40, '1') + ";" + std::string(40, '2') + "A" + "x",
     {"x"}},
    {"over-long sequence cut by a control byte", CSI + std::string(40, '9') + "\r", {"\r"}},

    // VTE / gnome-terminal, tmux / screen (xterm-like).
    {"VTE Ctrl-Home, Ctrl-PgDn, Alt-F2",
     CSI "1;5H" CSI "6;5~" CSI "1;3Q",
     {X(0x77), X(0x76), X(0x69)}},
    {"tmux / screen Home End Ctrl-Left", CSI "1~" CSI "4~" CSI "1;5D", {X(0x47), X(0x4F), X(0x73)}},

    // rxvt.
    {"rxvt Home End", CSI "7~" CSI "8~", {X(0x47), X(0x4F)}},
    {"rxvt Shift-arrows are the arrows",
     CSI "a" CSI "b" CSI "c" CSI "d",
     {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
    {"rxvt Ctrl-Left Right; Ctrl-Up Down dropped",
     SS3 "a" SS3 "b" SS3 "c" SS3 "d",
     {X(0x74), X(0x73)}},
    {"rxvt Ctrl with ^: PgUp PgDn Home End; Ins Del dropped",
     CSI "5^" CSI "6^" CSI "7^" CSI "8^" CSI "2^" CSI "3^",
     {X(0x84), X(0x76), X(0x77), X(0x75)}},
    {"rxvt Ctrl-F1, Ctrl-F12", CSI "11^" CSI "24^", {X(0x5E), X(0x8A)}},
    {"rxvt Shift with $: F11 F12, then a key",
     CSI "23$" CSI "24$"
         "x",
     {X(0x87), X(0x88), "x"}},
    {"rxvt Shift-Home, Shift-Ins are the plain keys", CSI "7$" CSI "2$", {X(0x47), X(0x52)}},
    {"rxvt Ctrl-Shift (@) and Ctrl-Shift-F3 (25^) dropped",
     CSI "23@" CSI "25^"
         "x",
     {"x"}},

    // Linux console (and rxvt, PuTTY): F13-F20 are Shift-F3 to Shift-F10.
    {"Linux F1-F5",
     CSI "[A" CSI "[B" CSI "[C" CSI "[D" CSI "[E",
     {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
    {"Linux Home End", CSI "1~" CSI "4~", {X(0x47), X(0x4F)}},
    {"VT220 F13-F16 are Shift-F3 to Shift-F6",
     CSI "25~" CSI "26~" CSI "28~" CSI "29~",
     {X(0x56), X(0x57), X(0x58), X(0x59)}},
    {"VT220 F17-F20 are Shift-F7 to Shift-F10",
     CSI "31~" CSI "32~" CSI "33~" CSI "34~",
     {X(0x5A), X(0x5B), X(0x5C), X(0x5D)}},
    {"VT220 F13 with another modifier dropped",
     CSI "25;5~" CSI "25;2~"
         "x",
     {"x"}},
    {"Linux ESC [ [ with another byte dropped", CSI "[Z" CSI "[\r", {"\r"}},

    // The terminal's own key strings (terminfo).
    With(Own({{CSI "M", X(0x3B)}}),
         {"a terminfo string not built in (SCO F1)", CSI "M", {X(0x3B)}}),
    With(Own({{CSI "11~", ""}}),
         {"terminfo takes precedence over the built-in form", CSI "11~" CSI "12~", {X(0x3C)}}),
    With(Own({{ESC "\t", X(0x0F)}}),
         {"terminfo ESC Tab is Shift-Tab (Linux kcbt)", ESC "\t", {X(0x0F)}}),
    {"without terminfo ESC Tab is Alt-Tab, dropped",
     ESC "\t"
         "x",
     {"x"}},
    With(Own({{"\x7f", ""}, {"\t", X(0x0F)}}),
         {"a one-byte terminfo string is ignored", "\x7f\t", {"\x08", "\t"}}),

    // Alt as an ESC prefix.
    {"Alt-letters, either case",
     ESC "q" ESC "P" ESC "a" ESC "L" ESC "z" ESC "M",
     {X(0x10), X(0x19), X(0x1E), X(0x26), X(0x2C), X(0x32)}},
    {"Alt-W E R T Y U I O",
     ESC "w" ESC "e" ESC "r" ESC "t" ESC "y" ESC "u" ESC "i" ESC "o",
     {X(0x11), X(0x12), X(0x13), X(0x14), X(0x15), X(0x16), X(0x17), X(0x18)}},
    {"Alt-S D F G H J K",
     ESC "s" ESC "d" ESC "f" ESC "g" ESC "h" ESC "j" ESC "k",
     {X(0x1F), X(0x20), X(0x21), X(0x22), X(0x23), X(0x24), X(0x25)}},
    {"Alt-X C V B N",
     ESC "x" ESC "c" ESC "v" ESC "b" ESC "n",
     {X(0x2D), X(0x2E), X(0x2F), X(0x30), X(0x31)}},
    {"Alt-1, Alt-9, Alt-0, Alt-minus, Alt-equals",
     ESC "1" ESC "9" ESC "0" ESC "-" ESC "=",
     {X(0x78), X(0x80), X(0x81), X(0x82), X(0x83)}},
    {"Alt-Enter dropped",
     ESC "\r"
         "x",
     {"x"}},
    {"Alt-arrow (ESC ESC [ A, ESC ESC O A, ESC ESC [ 1;5D) dropped",
     ESC ESC "[A" ESC ESC "OA" ESC ESC "[1;5D"
             "x",
     {"x"}},
    {"Alt with other printables, DEL, a UTF-8 character: dropped",
     ESC "," ESC " " ESC "\x7f" ESC "\xc3\xa9"
         "x",
     {"x"}},
    {"ESC O and a control byte: Alt-O, then the key", SS3 "\r", {X(0x18), "\r"}},

    // Esc and the timeout.
    {"lone ESC is Esc after the timeout", ESC, {}, true, {kEsc}},
    {"ESC ESC: two Esc keys after the timeout", ESC ESC, {}, true, {kEsc, kEsc}},
    {"ESC ESC x: Esc, Alt-X", ESC ESC "x", {kEsc, X(0x2D)}},
    {"ESC ESC ESC: Esc, then two held", ESC ESC ESC, {kEsc}, true, {kEsc, kEsc}},
    {"ESC after a key waits", "a" ESC, {"a"}, true, {kEsc}},
    {"a sequence then ESC waits", CSI "A" ESC, {X(0x48)}, true, {kEsc}},
    {"held ESC O is Alt-O at the timeout", SS3, {}, true, {X(0x18)}},
    {"held ESC [ is dropped at the timeout", CSI, {}, true},
    {"held partial CSI is dropped at the timeout", CSI "1;5", {}, true},
    {"held partial Linux F-key is dropped at the timeout", CSI "[", {}, true},
    {"held ESC ESC [ is dropped at the timeout", ESC ESC "[1", {}, true},
    {"held over-long sequence is dropped at the timeout", CSI + std::string(50, '1'), {}, true},

    // UTF-8 input.
    {"UTF-8 e acute, u umlaut, n tilde", "\xc3\xa9\xc3\xbc\xc3\xb1", {"\x82", "\x81", "\xa4"}},
    {"UTF-8 box drawing and beta look-alike", "\xe2\x96\x91\xce\xb2", {"\xb0", "\xe1"}},
    {"UTF-8 euro sign and emoji are unmappable", "\xe2\x82\xac\xf0\x9f\x98\x80", {kU, kU}},
    {"UTF-8 glyphs of control bytes are not control keys", "\xe2\x99\xa5\xe2\x99\xaa", {kU, kU}},
    {"malformed UTF-8: stray continuation, C0, FF", "\x80\xc0\xff", {kU, kU, kU}},
    {"malformed UTF-8: truncated character, then a key",
     "\xc3"
     "a"
     "\xe2\x82"
     "b",
     {kU, "a", kU, "b"}},
    {"malformed UTF-8: overlong, surrogate, beyond U+10FFFF",
     "\xe0\x80\xed\xa0\xf4\x90",
     {kU, kU, kU, kU, kU, kU}},
    {"UTF-8 character split at the end waits", "\xe2\x82", {}, true, {kU}},

    // Code page 437 input.
    With(Cp437(),
         {"Cp437 high bytes are characters", "\x82\xc3\xa9\xff", {"\x82", "\xc3", "\xa9", "\xff"}}),
    With(Cp437(), {"Cp437 Alt with a high byte dropped",
                   ESC "\x82"
                       "x",
                   {"x"}}),
    // Bytes of either character set (a BBS's caller): UTF-8 where well-formed, else code
    // page 437 byte by byte.
    With(EitherCharset(), {"either: UTF-8 letters",
                           "M\xc3\xbcller \xc3\xa9",
                           {"M", "\x81", "l", "l", "e", "r", " ", "\x82"}}),
    With(EitherCharset(),
         {"either: code page 437 letters",
          "M\x81ller Montr\x82"
          "al",
          {"M", "\x81", "l", "l", "e", "r", " ", "M", "o", "n", "t", "r", "\x82", "a", "l"}}),
    With(EitherCharset(), {"either: a UTF-8 start before a letter is code page 437",
                           "\xc3x\xe2\x94z",
                           {"\xc3", "x", "\xe2", "\x94", "z"}}),
    With(EitherCharset(),
         {"either: a UTF-8 start waits, then is code page 437", "\xc3", {}, true, {"\xc3"}}),
    With(EitherCharset(),
         {"either: a UTF-8 character the code page lacks is unmappable", "\xe2\x82\xac", {kU}}),
    With(EitherCharset(),
         {"either: Alt with a high byte dropped", ESC "\x82x" ESC "\xc3\xa9y", {"x", "y"}}),
};

std::vector<std::string> Drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (std::string key = decoder.Next(); !key.empty(); key = decoder.Next()) keys.push_back(key);
  return keys;
}

// Feeds the chunks in turn, taking the keys after each.
std::vector<std::string> FeedAll(KeyDecoder& decoder, const std::vector<std::string>& chunks) {
  std::vector<std::string> keys;
  for (const auto& chunk : chunks) {
    decoder.Feed(chunk);
    for (auto& key : Drain(decoder)) keys.push_back(std::move(key));
  }
  return keys;
}

TEST(KeyDecoderTest, Table) {
  for (const Row& row : kDecodedRows) {
    SCOPED_TRACE(row.name);
    // All at once, a byte at a time, and cut in two at every byte boundary: the same.
    std::vector<std::pair<std::string, std::vector<std::string>>> ways = {
        {"all at once", {row.bytes}}};
    std::vector<std::string> bytes;
    for (char c : row.bytes) bytes.emplace_back(1, c);
    ways.emplace_back("a byte at a time", bytes);
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
      ways.emplace_back("cut at " + std::to_string(cut),
                        std::vector<std::string>{row.bytes.substr(0, cut), row.bytes.substr(cut)});
    }
    for (const auto& [how, chunks] : ways) {
      SCOPED_TRACE(how);
      KeyDecoder decoder(row.options);
      EXPECT_EQ(FeedAll(decoder, chunks), row.keys);
      EXPECT_EQ(decoder.Waiting(), row.waits);
      decoder.TimedOut();
      EXPECT_EQ(Drain(decoder), row.after_timeout);
      EXPECT_FALSE(decoder.Waiting());
      // After the timeout new bytes start afresh.
      EXPECT_EQ(FeedAll(decoder, {"[A"}), (std::vector<std::string>{"[", "A"}));
    }
  }
}

TEST(KeyDecoderTest, TimedOutWithNothingHeldChangesNothing) {
  KeyDecoder decoder;
  decoder.TimedOut();
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(FeedAll(decoder, {CSI "A"}), std::vector<std::string>{X(0x48)});
}

TEST(KeyDecoderTest, EndlessGarbageIsSkippedAsItComes) {
  KeyDecoder decoder;
  decoder.Feed(CSI);
  for (int i = 0; i < 10000; ++i) decoder.Feed("1;");
  EXPECT_EQ(Drain(decoder), std::vector<std::string>{});
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(FeedAll(decoder, {"~x"}), std::vector<std::string>{"x"});
  EXPECT_FALSE(decoder.Waiting());
}

}  // namespace
}  // namespace kelvor::terminal
