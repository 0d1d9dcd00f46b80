#include "devices/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_number.h"

namespace kelvor::devices {
namespace {

using test_support::NumberOf;

struct NameCase {
  std::string name;       // code page 437
  int error;              // 0: accepted
  std::string host_name;  // UTF-8, when accepted
};

void ExpectChecks(const std::vector<NameCase>& cases) {
  for (const NameCase& c : cases) {
    const CheckedFileName checked = CheckFileName(c.name);
    EXPECT_EQ(NumberOf(checked.error), c.error) << "name \"" << c.name << "\"";
    EXPECT_EQ(checked.host_name, c.error == 0 ? c.host_name : "") << "name \"" << c.name << "\"";
  }
}

TEST(FileNameTest, AcceptedNamesAreUpperCasedAndStoredAsUtf8) {
  ExpectChecks({
      {"Smith.APP", 0, "SMITH.APP"},
      {"richards.app", 0, "RICHARDS.APP"},
      {" a b .x ", 0, " A B .X "},  // blanks stay, leading and trailing too
      {"SMITH.", 0, "SMITH."},
      {"O'Brien-2.APP", 0, "O'BRIEN-2.APP"},
      // The code page's letters are letters too, and go to the host as UTF-8.
      {"Ren\x82.app", 0, "REN\xC3\x89.APP"},
      {"M\x81ller-L.APP", 0, "M\xC3\x9CLLER-L.APP"},
      {"\xB0\x7F", 0, "\xE2\x96\x91\xE2\x8C\x82"},  // shade, house
      // Device names of the PC are ordinary names here.
      {"con", 0, "CON"},
      {"NUL.APP", 0, "NUL.APP"},
      {"LPT1", 0, "LPT1"},
  });
}

// Every small letter of the code page and the capital it is stored as: its own where the
// code page has it, else the plain one; the capitals, the symbols and the Greek stay.
TEST(FileNameTest, CodePageLettersAreStoredAsCapitals) {
  const std::string small =
      "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x91\x93\x94\x95"
      "\x96\x97\x98\xA0\xA1\xA2\xA3\xA4";
  // Ü É A Ä A Å Ç E E E I I I Æ O Ö O U U Y A I O U Ñ
  const std::string capital =
      "\x9A\x90"
      "A"
      "\x8E"
      "A"
      "\x8F\x80"
      "EEEIII"
      "\x92"
      "O"
      "\x99"
      "OUUYAIOU"
      "\xA5";
  EXPECT_EQ(UpperCaseFileName(small), capital);
  const std::string unchanged = "\x80\x8E\x8F\x90\x92\x99\x9A\x9B\x9F\xA5\xA6\xE0\xE1\xE5\xE6\xFF";
  EXPECT_EQ(UpperCaseFileName(unchanged), unchanged);
  EXPECT_EQ(UpperCaseFileName("az AZ 09-_'"), "AZ AZ 09-_'");
}

TEST(FileNameTest, EmptyNameIsBadFileNameOrNumber) {
  ExpectChecks({{"", 52, ""}});
}

TEST(FileNameTest, RefusedCharactersAreBadFileName) {
  std::vector<NameCase> cases;
  for (char c : std::string("\"+,:;<=>[]|*?/\\"))
    cases.push_back({std::string("NAME") + c + ".APP", 64, ""});
  for (char c : {'\x01', '\x0D', '\x1A', '\x1F'}) cases.push_back({std::string("A") + c, 64, ""});
  cases.push_back({std::string("A\0B", 3), 64, ""});
  ExpectChecks(cases);
}

TEST(FileNameTest, DotRulesAndPathsAreBadFileName) {
  ExpectChecks({
      {".APP", 64, ""},
      {".", 64, ""},
      {"..", 64, ""},
      {".X", 64, ""},
      {"A.B.C", 64, ""},
      {"A..B", 64, ""},
      {"../SMITH.APP", 64, ""},
      {"..\\SMITH.APP", 64, ""},
      {"/etc/passwd", 64, ""},
      {"DIR/A", 64, ""},
  });
}

TEST(FileNameTest, DriveLettersAreUnavailableAndOtherColonsBad) {
  ExpectChecks({
      {"C:NAME", 68, ""},
      {"c:smith.app", 68, ""},
      {"C:", 68, ""},
      // The rest of the name is checked first.
      {"C:.APP", 64, ""},
      {"C:A*B", 64, ""},
      {"C:\\A", 64, ""},
      {"AB:C", 64, ""},
      {"1:X", 64, ""},
      {"A:B:C", 64, ""},
  });
}

TEST(FileNameTest, LengthLimitIs129Characters) {
  ExpectChecks({
      {std::string(129, 'a'), 0, std::string(129, 'A')},
      {std::string(130, 'a'), 64, ""},
      {std::string(125, 'a') + ".APP", 0, std::string(125, 'A') + ".APP"},
      {"C:" + std::string(128, 'A'), 64, ""},
      // Counted in characters of the name, not bytes of its UTF-8 form.
      {std::string(129, '\x82'), 0,
       [] {
         std::string utf8;
         for (int i = 0; i < 129; ++i) utf8 += "\xC3\x89";
         return utf8;
       }()},
  });
}

}  // namespace
}  // namespace kelvor::devices
