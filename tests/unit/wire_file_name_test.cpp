#include "ftn/wire_file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvor::ftn {
namespace {

struct WireCase {
  std::string name;  // as stored, UTF-8
  std::string wire;  // as sent in M_FILE
};

// A blank never goes as it is, nor a backslash, nor a byte beyond ASCII; letters, digits and
// the safe characters do.
TEST(WireFileNameTest, UnsafeBytesGoEscapedAndComeBackWhole) {
  const std::vector<WireCase> cases = {
      {"SMITH.APP", "SMITH.APP"},
      {"0a1b2c3d.pkt", "0a1b2c3d.pkt"},
      {"VAN DER .APP", "VAN\\x20DER\\x20.APP"},
      {"M\xC3\x9CLLER-L.APP", "M\\xc3\\x9cLLER-L.APP"},
      {"O'BRIEN.APP", "O\\x27BRIEN.APP"},
      {"A\\B|C~D", "A\\x5cB\\x7cC\\x7eD"},
      {"!#$%&()+-.=@_", "!#$%&()+-.=@_"},
      {std::string("\x01\x7F\xFF", 3), "\\x01\\x7f\\xff"},
  };
  for (const WireCase& c : cases) {
    EXPECT_EQ(WireFileName(c.name), c.wire) << c.name;
    EXPECT_EQ(DecodedWireFileName(c.wire), c.name) << c.wire;
  }
}

// What another mailer may send back in M_GOT: the hex digits in capitals, the older "\HH"
// form; a backslash that starts no escape stays.
TEST(WireFileNameTest, OtherSidesEscapesAreDecoded) {
  EXPECT_EQ(DecodedWireFileName("VAN\\X20DER\\x20.APP"), "VAN DER .APP");
  EXPECT_EQ(DecodedWireFileName("M\\xC3\\x9CLLER"), "M\xC3\x9CLLER");
  EXPECT_EQ(DecodedWireFileName("VAN\\20DER"), "VAN DER");
  EXPECT_EQ(DecodedWireFileName("A\\xZZ\\"), "A\\xZZ\\");
  EXPECT_EQ(DecodedWireFileName("A\\x2"), "A\\x2");
}

}  // namespace
}  // namespace kelvor::ftn
