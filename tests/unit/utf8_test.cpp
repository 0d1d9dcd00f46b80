#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen/cp437.h"
#include "screen/utf8.h"

// The one UTF-8 codec: well-formed characters, the runs of bytes that are not, and the start
// of a character still to be completed.
namespace kelvor::screen::utf8 {
namespace {

struct DecodeCase {
  std::string_view bytes;
  Result result;
  std::size_t length;
  char32_t code_point = 0;
};

TEST(Utf8Test, DecodesOneCharacterOrSaysHowManyBytesAreWrongOrHeld) {
  const DecodeCase cases[] = {
      {"A", Result::kCharacter, 1, U'A'},
      {"\xC3\xA9x", Result::kCharacter, 2, U'\u00E9'},
      {"\xE2\x82\xAC", Result::kCharacter, 3, U'\u20AC'},
      {"\xF0\x9F\x98\x80", Result::kCharacter, 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", Result::kCharacter, 4, U'\U0010FFFF'},
      {"\xEF\xBF\xBD", Result::kCharacter, 3, U'\uFFFD'},
      // Bytes that start no character.
      {"\x80", Result::kInvalid, 1},
      {"\xBF", Result::kInvalid, 1},
      {"\xC0\x80", Result::kInvalid, 1},          // overlong NUL
      {"\xC1\xBF", Result::kInvalid, 1},          // overlong
      {"\xF5\x80\x80\x80", Result::kInvalid, 1},  // beyond U+10FFFF
      {"\xFF", Result::kInvalid, 1},
      // A character cut by a wrong byte: the bytes before it count once.
      {"\xE0\x80\x80", Result::kInvalid, 1},      // overlong
      {"\xED\xA0\x80", Result::kInvalid, 1},      // a surrogate
      {"\xF0\x80\x80\x80", Result::kInvalid, 1},  // overlong
      {"\xF4\x90\x80\x80", Result::kInvalid, 1},  // beyond U+10FFFF
      {"\xC3x", Result::kInvalid, 1},
      {"\xE2\x82x", Result::kInvalid, 2},
      {"\xF0\x9F\x98x", Result::kInvalid, 3},
      {"\xE2\x82\xC3\xA9", Result::kInvalid, 2},
      // The start of a character, its rest still to come.
      {"\xC3", Result::kIncomplete, 1},
      {"\xE2\x82", Result::kIncomplete, 2},
      {"\xF0\x9F\x98", Result::kIncomplete, 3},
  };
  for (const DecodeCase& c : cases) {
    const Decoded decoded = DecodeOne(c.bytes);
    EXPECT_EQ(decoded.result, c.result) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decoded.length, c.length) << ::testing::PrintToString(std::string(c.bytes));
    if (c.result == Result::kCharacter) {
      EXPECT_EQ(decoded.code_point, c.code_point);
    }
  }
}

TEST(Utf8Test, EncodingDecodesBackAtEveryLength) {
  for (const char32_t code_point : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uD7FF',
                                    U'\uE000', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string bytes;
    Append(bytes, code_point);
    const Decoded decoded = DecodeOne(bytes);
    EXPECT_EQ(decoded.result, Result::kCharacter) << static_cast<unsigned>(code_point);
    EXPECT_EQ(decoded.code_point, code_point);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

TEST(Utf8Test, SourceLiteralsTakeAQuestionMarkForEachByteThatStartsNoCharacter) {
  EXPECT_EQ(screen::cp437::FromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\x82 ?");
  EXPECT_EQ(screen::cp437::FromUtf8("\xE2\x82"
                                    "A\xC3"),
            "??A?");
  EXPECT_EQ(screen::cp437::FromUtf8("\xED\xA0\x80"), "???");
}

// For the screen every byte is a glyph; for plain text (the printer) the controls stay
// controls, and the rest are the glyphs the screen shows.
TEST(Utf8Test, PlainTextKeepsTheControlsAndTurnsTheRestIntoTheirGlyphs) {
  const std::string cp437_text = std::string("Caf\x82 \xB0\xDB\x7F\xFF\t\x1B\x0C\r\n\x01") + '\0';
  EXPECT_EQ(screen::cp437::ToUtf8Text(cp437_text),
            std::string("Café ░█⌂\u00A0\t\x1B\x0C\r\n\x01") + '\0');
  EXPECT_EQ(screen::cp437::ToUtf8("\r\n\x01"), "♪◙☺");
}

}  // namespace
}  // namespace kelvor::screen::utf8
