#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/display_text.h"

// The one way a text from outside is made safe to show: which bytes stay, which become the
// stand-in.
namespace kelvor::base {
namespace {

struct ShownCase {
  std::string_view name;
  std::string_view text;
  char stand_in;
  ShownBytes kept;
  std::string_view shown;
};

TEST(DisplayTextTest, ControlsBecomeTheStandInAndTheRestStaysAsChosen) {
  using std::string_view_literals::operator""sv;
  const ShownCase cases[] = {
      {"plain text", "SMITH.APP", '?', ShownBytes::kAllButControls, "SMITH.APP"},
      {"empty", "", '?', ShownBytes::kAllButControls, ""},
      {"an escape sequence", "a\x1b[2Jb", '?', ShownBytes::kAllButControls, "a?[2Jb"},
      {"every C0 edge and DEL", "\x01\x1f \x7e\x7f", '?', ShownBytes::kAllButControls, "?? ~?"},
      {"NUL inside", "a\0b"sv, '?', ShownBytes::kAllButControls, "a?b"},
      {"CR LF and tab", "a\r\n\tb", ' ', ShownBytes::kAllButControls, "a   b"},
      {"UTF-8 kept", "Mu\xC3\xB1oz", '?', ShownBytes::kAllButControls, "Mu\xC3\xB1oz"},
      {"code page 437 kept", "\x80\x9A\xFF", '?', ShownBytes::kAllButControls, "\x80\x9A\xFF"},
      {"ASCII only: high bytes go", "Mu\xC3\xB1oz", '?', ShownBytes::kPrintableAscii, "Mu??oz"},
      {"ASCII only: controls go", "ok\x1b]0;x\x07", '?', ShownBytes::kPrintableAscii, "ok?]0;x?"},
      {"ASCII only: the printable edges stay", " ~", '?', ShownBytes::kPrintableAscii, " ~"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText(c.text, c.stand_in, c.kept), c.shown);
  }
}

}  // namespace
}  // namespace kelvor::base
