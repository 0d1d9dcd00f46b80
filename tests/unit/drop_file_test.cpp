#include "app/door/drop_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "app/door/door_caller.h"
#include "support/temp_directory.h"

namespace kelvor::door {
namespace {

std::string FixturePath(const std::string& name) {
  return std::string(KELVOR_FIXTURES_DIR) + "/drop_files/" + name;
}

struct DropFileCase {
  const char* fixture;
  // Taken: what the door takes from it; else the end of the line that says why not.
  std::variant<DropFile, std::string> expected;
};

void PrintTo(const DropFileCase& c, std::ostream* out) {
  *out << c.fixture;
}

class DropFileTest : public ::testing::TestWithParam<DropFileCase> {};

TEST_P(DropFileTest, ReadsWhatTheDoorTakesOrSaysWhyNot) {
  const DropFileCase& c = GetParam();
  const auto read = ReadDropFile(FixturePath(c.fixture));
  if (const auto* expected = std::get_if<DropFile>(&c.expected)) {
    ASSERT_TRUE(std::holds_alternative<DropFile>(read)) << std::get<std::string>(read);
    const DropFile& taken = std::get<DropFile>(read);
    EXPECT_EQ(taken.real_name, expected->real_name);
    EXPECT_EQ(taken.minutes_left, expected->minutes_left);
    EXPECT_EQ(taken.ansi, expected->ansi);
    EXPECT_EQ(taken.node, expected->node);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<std::string>(read)) << "taken";
  EXPECT_EQ(std::get<std::string>(read),
            "the drop file " + FixturePath(c.fixture) +
                " cannot be taken: " + std::get<std::string>(c.expected));
}

const DropFileCase kDropFileCases[] = {
    // Good ones: ENiGMA's, names in either character set, LF lines, lines a BBS adds.
    {"enigma.door32.sys", DropFile{"Test Caller", 546, true, 1}},
    {"cp437-name.door32.sys", DropFile{"J\x81rgen M\x81ller", 546, true, 3}},
    {"utf8-name.door32.sys", DropFile{"J\x81rgen M\x81ller", 546, true, 3}},
    {"lf-lines.door32.sys", DropFile{"Ann  Lee", 30, true, 12}},
    {"long.door32.sys", DropFile{"Test Caller", 546, true, 1}},
    {"ascii.door32.sys", DropFile{"Test Caller", 546, false, 1}},
    {"enigma.door.sys", DropFile{"Test Caller", 256, true, 2}},
    {"no-graphics.door.sys", DropFile{"Test Caller", 256, false, 2}},
    // Short ones.
    {"empty.door32.sys", std::string("it is empty")},
    {"short.door32.sys", std::string("it has 8 lines, and a DOOR32.SYS has 11")},
    {"short.door.sys", std::string("it has 15 lines, and a DOOR.SYS has 20")},
    // Wrong numbers.
    {"minutes-negative.door32.sys",
     std::string("line 9, the minutes left, is '-5', not a whole number")},
    {"minutes-text.door32.sys",
     std::string("line 9, the minutes left, is 'lots', not a whole number")},
    {"emulation-unknown.door32.sys", std::string("line 10, the emulation, is '7', not 0 to 4")},
    {"node-text.door32.sys", std::string("line 11, the node, is 'one', not a whole number")},
    {"node-too-big.door32.sys",
     std::string("line 11, the node, is '99999999999', not a whole number")},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, DropFileTest, ::testing::ValuesIn(kDropFileCases),
                         [](const ::testing::TestParamInfo<DropFileCase>& param_info) {
                           std::string name;
                           for (const char c : std::string(param_info.param.fixture)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(DropFileReadTest, AMissingOrOversizedFileIsOneLineWithTheReason) {
  const test_support::TempDirectory folder;
  const std::string missing = folder.path() + "/door32.sys";
  EXPECT_EQ(std::get<std::string>(ReadDropFile(missing)),
            "cannot read the drop file " + missing + ": No such file or directory");
  const std::string huge = folder.path() + "/huge.sys";
  std::ofstream(huge) << std::string(kLargestDropFile + 1, '1');
  EXPECT_EQ(std::get<std::string>(ReadDropFile(huge)),
            "the drop file " + huge + " cannot be taken: it is larger than 64 KiB");
}

TEST(DoorCallerTest, TheRealNamesLastWordIsTheLastName) {
  struct Case {
    const char* real_name;
    const char* first_name;
    const char* last_name;
  };
  for (const Case& c :
       {Case{"Test Caller", "Test", "Caller"},
        Case{"Hans Peter M\x81ller", "Hans Peter", "M\x81ller"}, Case{"Ann  Lee", "Ann", "Lee"},
        Case{"Cher", "Cher", ""}, Case{"", "", ""}}) {
    const online::DoorCaller caller =
        CallerOf({.real_name = c.real_name, .minutes_left = 10, .ansi = true, .node = 4});
    EXPECT_EQ(caller.first_name, c.first_name) << c.real_name;
    EXPECT_EQ(caller.last_name, c.last_name) << c.real_name;
    EXPECT_EQ(caller.node, 4);
  }
}

TEST(DoorCallerTest, TheSessionEndsByTheMinutesLeftWhereTheyAreFewer) {
  using std::chrono::minutes;
  struct Case {
    int minutes_left;
    minutes online_limit;
    minutes limit;
  };
  for (const Case& c : {Case{546, minutes(60), minutes(60)}, Case{20, minutes(60), minutes(20)},
                        Case{60, minutes(60), minutes(60)}, Case{0, minutes(60), minutes(0)}}) {
    const DropFile drop{.real_name = "Test Caller", .minutes_left = c.minutes_left, .ansi = true};
    EXPECT_EQ(SessionTimeLimit(drop, c.online_limit), c.limit) << c.minutes_left;
  }
}

}  // namespace
}  // namespace kelvor::door
