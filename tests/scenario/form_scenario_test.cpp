#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/send/application_check.h"
#include "console/key_strings.h"
#include "profile/profile_reader.h"
#include "screen/cp437.h"
#include "support/applicant_values.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

namespace kelvor {
namespace {

using test_support::AllColoured;
using test_support::ColourAt;
using test_support::RunScenario;
using test_support::TextAt;

using Keys = std::vector<std::string>;
using test_support::FormKeys;
using test_support::TextKeys;
using test_support::operator+;

const std::vector<std::string>& kSmith = test_support::kSmithValues;
using test_support::WithLastName;

const Keys kLeaveByTheExitTitle = {console::keys::kLeft, console::keys::kEnter};

TEST(FormScenarioTest, ConfirmedApplicationIsWrittenByteForByte) {
  test_support::TempCurrentDirectory directory;
  const auto outcome = RunScenario(FormKeys(kSmith) + Keys{"Y"});
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.beeps, 0);
  const std::map<std::string, std::string> expected = {
      {"SMITH.APP", test_support::ReadFixture("SMITH.APP")}};
  EXPECT_EQ(directory.Entries(), expected);
  // Back at the start: the screen cleared and the main screen with Begin selected.
  EXPECT_EQ(test_support::ScreenDifference(RunScenario({}).screen, outcome.screen), "");
}

TEST(FormScenarioTest, FileNamesFromTheLastName) {
  struct Case {
    std::string last_name, stored_as;
  };
  const Case cases[] = {
      {"Richardson", "RICHARDS.APP"},
      {"Lancaste", "LANCASTE.APP"},
      {"smith", "SMITH.APP"},
      {"O Brien", "O BRIEN.APP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_name);
    test_support::TempCurrentDirectory directory;
    RunScenario(FormKeys(WithLastName(kSmith, c.last_name)) + Keys{"y"});
    const auto entries = directory.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, c.stored_as);
    EXPECT_NE(entries.begin()->second.find("Last Name :     " + c.last_name + "\r\n"),
              std::string::npos);
  }
}

TEST(FormScenarioTest, EmptyLastNameIsRefusedAndNothingIsWritten) {
  test_support::TempCurrentDirectory directory;
  const auto outcome = RunScenario(FormKeys(WithLastName(kSmith, "")) + Keys{"y"}, {}, false);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(TextAt(outcome.screen, 21, 1, 32), "Unexpected error code  64 at  0 ")
      << "printed below the last drawing, where the cursor stood";
  EXPECT_EQ(outcome.standard_output, "") << "no fatal report";
  EXPECT_TRUE(directory.Entries().empty());
}

TEST(FormScenarioTest, SecondApplicationWithTheSameNameReplacesTheFirst) {
  test_support::TempCurrentDirectory directory;
  std::vector<std::string> second = kSmith;
  second[0] = "Jane";
  RunScenario(FormKeys(kSmith) + Keys{"y"} + FormKeys(second) + Keys{"y"});
  const auto entries = directory.Entries();
  ASSERT_EQ(entries.size(), 1u);
  const std::string& content = entries.at("SMITH.APP");
  EXPECT_EQ(content.rfind("<YOURNET> Application for Jane Smith\r\n", 0), 0u);
  EXPECT_EQ(content.size(), test_support::ReadFixture("SMITH.APP").size());
}

TEST(FormScenarioTest, NTypesEverythingAgainAndEscKeepsTheFields) {
  test_support::TempCurrentDirectory directory;
  // First pass refused with N, second pass (new last name) abandoned with Esc, then leave.
  const auto outcome = RunScenario(
      FormKeys(kSmith) + Keys{"N"} + TextKeys("Jones") /* first name of the 2nd pass */ +
      Keys{console::keys::kEnter} + TextKeys("Wellington") + Keys{console::keys::kEnter} +
      Keys(10, console::keys::kEnter) + Keys{console::keys::kEsc} + kLeaveByTheExitTitle);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(directory.Entries().empty()) << "nothing was confirmed";
  EXPECT_EQ(TextAt(outcome.screen, 13, 18, 45), "   Don't forget to send the Wellingt.APP file");
}

TEST(FormScenarioTest, TheSecondPassBlanksTheFrameButNotWhatLiesOutsideIt) {
  const std::string long_value(40, 'x');  // columns 34-73: past the frame's edge at 66
  const auto outcome =
      RunScenario(FormKeys({long_value, "B", "", "", "", "", "", "", "", "", "", ""}) + Keys{"n"});
  const auto& s = outcome.screen;
  std::string shades;
  for (int i = 0; i < 31; ++i) shades += "░";
  EXPECT_EQ(TextAt(s, 7, 34, 31), shades) << "the first field is being typed again";
  EXPECT_EQ(TextAt(s, 7, 67, 7), "xxxxxxx") << "columns 67-73 lie outside the frame";
  EXPECT_EQ(TextAt(s, 8, 34, 1), " ") << "the old last name is blanked by the frame";
  EXPECT_EQ(TextAt(s, 20, 7, 10), "          ") << "the prompt is blanked";
}

TEST(FormScenarioTest, ConfirmationKeys) {
  const Keys refused = {console::keys::kUp,
                        console::keys::kDown,
                        console::keys::kLeft,
                        console::keys::kRight,
                        console::keys::Extended(console::keys::scan::kF1),
                        console::keys::kCtrlC,
                        "x",
                        console::keys::kEnter};
  const Keys filled = FormKeys(kSmith);
  const auto waiting = RunScenario(filled);
  const auto outcome = RunScenario(filled + refused);
  EXPECT_EQ(outcome.beeps, static_cast<int>(refused.size()));
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(test_support::ScreenDifference(waiting.screen, outcome.screen), "")
      << "nothing is redrawn";
  EXPECT_EQ(TextAt(waiting.screen, 20, 7, 50),
            "Does the above information look correct? (Y/N/ESC)");

  const auto abandoned = RunScenario(filled + refused + Keys{console::keys::kEsc});
  EXPECT_EQ(TextAt(abandoned.screen, 12, 27, 23), " <YOURNET> Application ")
      << "Esc: the main screen again";
  EXPECT_EQ(ColourAt(abandoned.screen, 4, 6), "1/7") << "with Begin selected";
}

TEST(FormScenarioTest, HowLongValuesAreShown) {
  struct Case {
    std::size_t length;
    int first_row, first_column;
    int row, column;
    std::size_t index;  // the value's character expected at (row, column)
  };
  // The first field, on row 7: its value is shown from column 34 when it fits the row. The
  // next field's input area then covers columns 34-64 of row 8.
  const Case cases[] = {
      {32, 7, 34, 7, 65, 31},    // inside the frame
      {33, 7, 34, 7, 66, 32},    // over the frame's right edge
      {47, 7, 34, 7, 80, 46},    // to the last column
      {48, 8, 1, 8, 33, 32},     // does not fit: from column 1 of the next row
      {255, 8, 1, 11, 15, 254},  // 255 characters over four rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string value;
    for (std::size_t i = 0; i < c.length; ++i) value += static_cast<char>('a' + i % 26);
    const auto outcome = RunScenario(FormKeys({value}));  // waits in the second field
    const auto& s = outcome.screen;
    EXPECT_EQ(s.At(c.first_row, c.first_column).glyph, 'a');
    EXPECT_EQ(ColourAt(s, c.first_row, c.first_column), "3/0");
    EXPECT_EQ(s.At(c.row, c.column).glyph, static_cast<unsigned char>(value[c.index]));
    if (c.length >= 48) {
      // The echo's characters 32-47 stay at columns 65-80 of row 7 in the input colours.
      EXPECT_EQ(TextAt(s, 7, 65, 16), value.substr(31, 16));
      EXPECT_TRUE(AllColoured(s, 7, 65, 16, "1/2"));
      EXPECT_TRUE(AllColoured(s, 7, 34, 31, "7/0")) << "the input area was cleared";
    }
  }
}

TEST(FormScenarioTest, AccentedLettersReachTheFileAsCodePage437) {
  test_support::TempCurrentDirectory directory;
  const std::string name = screen::cp437::FromUtf8("Müller");
  const std::string city = screen::cp437::FromUtf8("Peñíscola");
  std::vector<std::string> values = WithLastName(kSmith, name);
  values[0] = screen::cp437::FromUtf8("José");
  values[3] = city;
  RunScenario(FormKeys(values) + Keys{"y"});
  const std::string file = test_support::ReadFileBytes("MÜLLER.APP");
  ASSERT_FALSE(file.empty()) << "stored under the UTF-8 form of its name, in capitals";
  EXPECT_EQ(file.rfind("<YOURNET> Application for Jos\x82 M\x81ller\r\n", 0), 0u);
  EXPECT_NE(file.find("City:           Pe\xA4\xA1scola\r\n"), std::string::npos);
}

// The program's own files always pass the check --send makes, whatever the values hold: code
// page 437 letters whose bytes happen to be UTF-8 as well (a whole file of them), blanks at the
// ends, empty fields, the longest values, the control characters the line editor types, and
// another network's texts.
struct OwnFileCase {
  const char* name;
  std::vector<std::string> values;
  const char* network;  // a profile folder, or nullptr for no network values
};

std::ostream& operator<<(std::ostream& out, const OwnFileCase& c) {
  return out << c.name;
}

class OwnFileCheckTest : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(OwnFileCheckTest, TheProgramsOwnFilePassesTheSendingCheck) {
  const OwnFileCase& c = GetParam();
  test_support::TempCurrentDirectory directory;
  const network::NetworkProfile profile =
      c.network == nullptr
          ? network::NetworkProfile{}
          : profile::ReadProfileFolder(std::string(KELVOR_NETWORK_FOLDERS) + "/" + c.network)
                .profile;
  RunScenario(FormKeys(c.values) + Keys{"y"}, profile);
  const std::map<std::string, std::string> files = directory.Entries();
  ASSERT_EQ(files.size(), 1U);
  const send::CheckedApplication checked = send::CheckApplicationFile(files.begin()->second);
  for (const form::FieldLayout& layout : form::kFieldLayouts) {
    EXPECT_EQ(checked.record[layout.field], c.values[static_cast<std::size_t>(layout.field)]);
  }
}

std::vector<std::string> AllFields(const std::string& value) {
  return std::vector<std::string>(12, value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFileCheckTest,
    ::testing::Values(OwnFileCase{"Plain", kSmith, nullptr},
                      OwnFileCase{"ExampleNetwork", kSmith, "example"},
                      OwnFileCase{"CodePage437ThatIsAlsoUtf8",
                                  [] {
                                    std::vector<std::string> values = kSmith;
                                    values[0] = "J\xC3\xB6rg";      // code page 437 box glyphs
                                    values[3] = "Gro\xE1\x81\x82";  // "Großüé"; E1 81 82 is U+1042
                                    return values;
                                  }(),
                                  nullptr},
                      OwnFileCase{"EveryFieldEmptyButTheLastName", WithLastName(AllFields(""), "X"),
                                  nullptr},
                      OwnFileCase{"BlanksAtTheEnds", AllFields("  a b  "), nullptr},
                      OwnFileCase{"LongestValues", AllFields(std::string(255, '\xDB')), "example"},
                      OwnFileCase{"ControlCharactersTheEditorTypes",
                                  WithLastName(AllFields("\x01\x04\x0F\x10\x11\x13\x16\x17\x18"
                                                         "\x19\x1A"),
                                               "Smith"),
                                  "example"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// The closing screen's row 20 in a network that takes applications by binkp: the command that
// sends the file, from the texts' column, or from column 1 when the program's name leaves no
// room there; nothing where no file can have been written, nor in a network without binkp.
TEST(FormScenarioTest, SendLineBelowTheClosingScreen) {
  const network::NetworkProfile example =
      profile::ReadProfileFolder(std::string(KELVOR_NETWORK_FOLDERS) + "/example").profile;
  const Keys leave = {console::keys::kLeft, console::keys::kEnter};
  const std::string long_program(40, 'k');
  struct Case {
    const char* name;
    const network::NetworkProfile& profile;
    Keys keys;
    std::string program;
    std::string row_20;
  };
  const network::NetworkProfile no_binkp{};
  const Case cases[] = {
      {"written", example, FormKeys(kSmith) + Keys{"y"} + leave, "kelvor-tamaracknet",
       std::string(17, ' ') + "To send it now: kelvor-tamaracknet --send SMITH.APP"},
      {"no last name", example, leave, "kelvor-tamaracknet", ""},
      {"a name for a shell to quote", example, FormKeys(kSmith) + Keys{"y"} + leave, "my kelvor",
       std::string(17, ' ') + "To send it now: 'my kelvor' --send SMITH.APP"},
      {"no room at the texts' column", example, FormKeys(kSmith) + Keys{"y"} + leave, long_program,
       "To send it now: " + long_program + " --send SMITH.APP"},
      {"no binkp", no_binkp, FormKeys(kSmith) + Keys{"y"} + leave, "kelvor", ""},
  };
  for (const Case& c : cases) {
    test_support::TempCurrentDirectory directory;
    const auto outcome = RunScenario(c.keys, c.profile, true, c.program);
    ASSERT_TRUE(outcome.ended) << c.name;
    std::string row_20 = c.row_20;
    row_20.resize(80, ' ');
    EXPECT_EQ(TextAt(outcome.screen, 20), row_20) << c.name;
    EXPECT_EQ(outcome.screen.Row(), c.row_20.empty() ? 20 : 21) << c.name;
  }
}

}  // namespace
}  // namespace kelvor
