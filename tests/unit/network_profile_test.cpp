#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "profile/profile_error.h"
#include "profile/profile_reader.h"
#include "profile/profile_source.h"
#include "support/temp_directory.h"

// Reading a network profile: what a coordinator's files give the program, and the message
// for each kind of file the program cannot be built with.
namespace kelvor {
namespace {

using network::EchoListEntry;
using network::NetworkProfile;
using network::NetworkSettings;

const std::string kExampleAreaList =
    "NET_FOOD            Cooking and Eating\n"
    "NET_FRONT           Front Door Technical Help\n";

NetworkProfile WithSettings(NetworkSettings settings) {
  return {.settings = std::move(settings), .echo_list = network::ExampleEchoList()};
}

NetworkProfile WithEchoes(std::vector<EchoListEntry> echoes) {
  return {.settings = {}, .echo_list = std::move(echoes)};
}

struct ProfileCase {
  const char* name;
  std::string settings;   // network.conf
  std::string area_list;  // TEST.NA
  std::string error;      // the messages, one a line; empty: the profile reads as `expected`
  NetworkProfile expected = {};
  std::vector<std::string> remarks = {};  // the warnings and notes of a profile read
};

void PrintTo(const ProfileCase& c, std::ostream* out) {
  *out << c.name;
}

// Values one column short of breaking a screen, and one column over.
const std::string kName33(33, 'N');
const std::string kName34(34, 'N');
const std::string kBbs20 = "The Twenty Col. BBS.";
const std::string kNode31 = "1:234/5.6@a-very-long-domain-nm";
const std::string kNode32 = kNode31 + "e";
const std::string kAuthor32(32, 'A');
const std::string kTag30(30, 'T');
const std::string kTag18(18, 'E');
const std::string kTag19(19, 'N');

const ProfileCase kProfileCases[] = {
    // What a profile gives.
    {"NoValuesKeepEveryToken", "# nothing set\n\n", kExampleAreaList, "", NetworkProfile{}},
    {"EverySettingWithBlanksCommentsAndCrLf",
     "\xEF\xBB\xBF# a byte order mark, then a comment\r\n"
     "  network_name =  Kelvin Net \r\n"
     "\r\n"
     "echo_coordinator=José Ortega\r\n"
     "\t# an indented comment\r\n"
     "coordinator_bbs = BBS #2 = the best\r\n"
     "coordinator_node = 1:234/5\r\n"
     "coordinator_phone = +1-555-0100\r\n"
     "credit_author = José",
     kExampleAreaList, "",
     WithSettings({.network_name = "Kelvin Net",
                   .echo_coordinator = "Jos\x82 Ortega",
                   .coordinator_bbs = "BBS #2 = the best",
                   .coordinator_node = "1:234/5",
                   .coordinator_phone = "+1-555-0100",
                   .credit_author = "Jos\x82"})},
    {"PackageSettings",
     "version = 2026-12-01+b2\nmaintainer = Odile Brännström <odile@tamarack.example>\n",
     kExampleAreaList, "", WithSettings([] {
       NetworkSettings settings;
       settings.version = "2026-12-01+b2";
       settings.maintainer = "Odile Br\x84nnstr\x94m <odile@tamarack.example>";
       return settings;
     }())},
    {"AreaListCommentsTabsTagsAloneAndLongTags", "",
     "; a comment\n"
     "\n"
     "NET_FOOD\tCooking and Eating  \n"
     "   \t\n"
     "  ; an indented comment\n"
     "NET_ALONE\n"
     "NET_A_TAG_LONGER_THAN_18 Long  tag\r\n"
     "NET_CAFÉ Café talk",
     "",
     WithEchoes({{"NET_FOOD", "Cooking and Eating"},
                 {"NET_ALONE", ""},
                 {"NET_A_TAG_LONGER_THAN_18", "Long  tag"},
                 {"NET_CAF\x90", "Caf\x82 talk"}})},
    {"ValuesThatJustFit",
     "network_name = " + kName33 + "\ncoordinator_bbs = " + kBbs20 +
         "\ncoordinator_node = " + kNode31 + "\ncredit_author = " + kAuthor32 + "\n",
     "T " + std::string(49, 'd') + "\n" + kTag30 + " " + std::string(36, 'd') + "\n" + kTag18 +
         " " + std::string(49, 'd') + "\n" + kTag19 + " " + std::string(47, 'd') + "\n",
     "",
     NetworkProfile{.settings = {.network_name = kName33,
                                 .echo_coordinator = std::nullopt,
                                 .coordinator_bbs = kBbs20,
                                 .coordinator_node = kNode31,
                                 .coordinator_phone = std::nullopt,
                                 .credit_author = kAuthor32},
                    .echo_list = {{"T", std::string(49, 'd')},
                                  {kTag30, std::string(36, 'd')},
                                  {kTag18, std::string(49, 'd')},
                                  {kTag19, std::string(47, 'd')}}}},

    {"SendingSettings",
     "coordinator_node = 1:3941/17\ncoordinator_binkp = binkp.example.org:24555\n"
     "applicant_address = 1:3941/9999.3\n",
     kExampleAreaList, "",
     WithSettings({.network_name = std::nullopt,
                   .echo_coordinator = std::nullopt,
                   .coordinator_bbs = std::nullopt,
                   .coordinator_node = "1:3941/17",
                   .coordinator_phone = std::nullopt,
                   .coordinator_binkp = "binkp.example.org:24555",
                   .applicant_address = "1:3941/9999.3"})},

    // The settings file refused.
    {"ApplicantAddressNotFourDimensional", "applicant_address = 1:3941/9999@fidonet\n",
     kExampleAreaList,
     "network.conf:1: applicant_address: '1:3941/9999@fidonet' is no address of the form "
     "zone:net/node or zone:net/node.point (numbers up to 32767, a zone from 1)"},
    {"BinkpHostWithBadPort", "coordinator_node = 1:3941/17\ncoordinator_binkp = node:70000\n",
     kExampleAreaList,
     "network.conf:2: coordinator_binkp: 'node:70000' is no host of the form host or host:port "
     "(a host name, an IPv4 address or an [IPv6] address; a port from 1 to 65535)"},
    {"BinkpWithoutNode", "# the node\ncoordinator_binkp = binkp.example.org\n", kExampleAreaList,
     "network.conf:2: coordinator_binkp needs coordinator_node, the address applications are "
     "sent to"},
    {"BinkpWithNodeNotAnAddress",
     "coordinator_node = Net 3941, node 17\ncoordinator_binkp = binkp.example.org\n",
     kExampleAreaList,
     "network.conf:1: coordinator_node: with coordinator_binkp, 'Net 3941, node 17' is no "
     "address of the form zone:net/node or zone:net/node.point (numbers up to 32767, a zone "
     "from 1)"},
    // A node refused on its own line is not checked again as the address binkp sends to.
    {"BinkpWithARefusedNode",
     "coordinator_node = 1:3941/17 ☃\ncoordinator_binkp = binkp.example.org\n", kExampleAreaList,
     "network.conf:1: coordinator_node: '☃' (U+2603) is not in code page 437"},
    {"NotASetting", "network_name Kelvin\n", kExampleAreaList,
     "network.conf:1: expected a setting: name = value"},
    {"UnknownSetting", "# first\nnetwork = Kelvin\n", kExampleAreaList,
     "network.conf:2: unknown setting 'network'; the settings are network_name, "
     "echo_coordinator, coordinator_bbs, coordinator_node, coordinator_phone, credit_author, "
     "version, maintainer, coordinator_binkp, applicant_address, echo_list"},
    {"SetTwice", "network_name = A\ncoordinator_node = 1:2/3\nnetwork_name = B\n", kExampleAreaList,
     "network.conf:3: network_name is set twice; first on line 1"},
    {"EmptyValue", "coordinator_bbs =  \n", kExampleAreaList,
     "network.conf:1: coordinator_bbs has no value; leave the line out to keep the program's "
     "own text"},
    {"NotInCodePage437", "network_name = Euro€Net\n", kExampleAreaList,
     "network.conf:1: network_name: '€' (U+20AC) is not in code page 437"},
    {"ControlCharacter", "network_name = Kelvin\tNet\n", kExampleAreaList,
     "network.conf:1: network_name: control character U+0009"},
    {"ControlCodeInCodePage437", "echo_coordinator = DJ ♪\n", kExampleAreaList,
     "network.conf:1: echo_coordinator: '♪' (U+266A) is a control code in code page 437"},
    {"NotUtf8",
     "coordinator_phone = 555\xFF"
     "0100\n",
     kExampleAreaList, "network.conf:1: coordinator_phone: not UTF-8 text"},
    {"NameTooWideForTheExitScreen", "network_name = " + kName34 + "\n", kExampleAreaList,
     "network.conf:1: network_name makes \"        Thank you for joining " + kName34 +
         "\" 64 columns wide; the thanks on the exit screen has room for 63"},
    {"BbsAndNodeTooWideTogetherBlameTheLaterLine",
     "coordinator_node = 1:234/5\ncoordinator_bbs = " + kBbs20 + kBbs20 + "12345\n",
     kExampleAreaList,
     "network.conf:2: coordinator_bbs makes \"       " + kBbs20 + kBbs20 +
         "12345 at 1:234/5.\" 64 columns wide; the reminder on the exit screen has room for 63"},
    {"NodeTooWideForTheEchoListHeader", "coordinator_node = " + kNode32 + "\n", kExampleAreaList,
     "network.conf:1: coordinator_node makes \"      Send all Areafixes and mail to " + kNode32 +
         "\" 69 columns wide; the header of the echo list has room for 68"},
    {"CreditTooWide", "credit_author = " + kAuthor32 + "A\n", kExampleAreaList,
     "network.conf:1: credit_author makes \" KELVOR Application Creator - " + kAuthor32 +
         "A \" 64 columns wide; the credit line has room for 63"},

    {"VersionNotStartingWithADigit", "version = v2\n", kExampleAreaList,
     "network.conf:1: version: a version starts with a digit, as 2026-12-01 does"},
    {"VersionWithASlash", "version = 2026/12/01\n", kExampleAreaList,
     "network.conf:1: version: a version holds only letters, digits and . + ~ -, as 2026-12-01 "
     "does"},
    {"MaintainerWithoutAddress", "maintainer = Odile\n", kExampleAreaList,
     "network.conf:1: maintainer: write it as Name <address>, as Jane Doe <jane@example.org>"},
    {"MaintainerWithoutName", "maintainer = <odile@tamarack.example>\n", kExampleAreaList,
     "network.conf:1: maintainer: write it as Name <address>, as Jane Doe <jane@example.org>"},
    {"MaintainerAddressWithoutDomain", "maintainer = Odile <odile>\n", kExampleAreaList,
     "network.conf:1: maintainer: write it as Name <address>, as Jane Doe <jane@example.org>"},
    {"TwoMaintainers", "maintainer = Odile, Jane <jane@example.org>\n", kExampleAreaList,
     "network.conf:1: maintainer: write it as Name <address>, as Jane Doe <jane@example.org>"},

    // The echo list refused.
    {"TagListedTwiceInAnotherCase", "", "NET_FOOD a\nNET_FRONT b\nnet_food c\n",
     "TEST.NA:3: the tag net_food is listed twice; first on line 1"},
    {"LineStartsWithABlank", "", "NET_FOOD a\n NET_FRONT b\n",
     "TEST.NA:2: the line starts with a blank; a tag holds no blanks and starts the line"},
    {"TagWithANoBreakSpace", "", "NET\u00A0FOOD Cooking\n",
     "TEST.NA:1: the tag NET\u00A0FOOD holds a blank (a no-break space)"},
    {"DescriptionNotInCodePage437", "", "NET_FOOD Cooking ☃\n",
     "TEST.NA:1: the description of NET_FOOD: '☃' (U+2603) is not in code page 437"},

    {"EchoTooWideForTheFrame", "", "NET_FOOD a\nT " + std::string(50, 'd') + "\n",
     "TEST.NA:2: the echo T makes \" T                 " + std::string(50, 'd') +
         "\" 69 columns wide; the frame of the echo list has room for 68"},
    {"EchoOf19TooWideForTheFrame", "", kTag19 + " " + std::string(48, 'd') + "\n",
     "TEST.NA:1: the echo " + kTag19 + " makes \" " + kTag19 + " " + std::string(48, 'd') +
         "\" 69 columns wide; the frame of the echo list has room for 68"},
    {"ControlCharacterInADescription", "", "NET_FOOD Cooking\x01\n",
     "TEST.NA:1: the description of NET_FOOD: control character U+0001"},

    // Every fault in one build, in the order of the files and their lines.
    {"EveryFaultOfBothFiles",
     "network = Kelvin\ncoordinator_node = " + kNode32 + "\nnetwork_name = Euro€Net\n" +
         "coordinator_bbs =\ncredit_author = " + kAuthor32 + "A\nversion = v2\n",
     "NET_FOOD a\n NET_FRONT b\nT " + std::string(50, 'd') + "\nnet_food c\nNET_SNOW ☃\n",
     "network.conf:1: unknown setting 'network'; the settings are network_name, "
     "echo_coordinator, coordinator_bbs, coordinator_node, coordinator_phone, credit_author, "
     "version, maintainer, coordinator_binkp, applicant_address, echo_list\n"
     "network.conf:2: coordinator_node makes \"      Send all Areafixes and mail to " +
         kNode32 +
         "\" 69 columns wide; the header of the echo list has room for 68\n"
         "network.conf:3: network_name: '€' (U+20AC) is not in code page 437\n"
         "network.conf:4: coordinator_bbs has no value; leave the line out to keep the "
         "program's own text\n"
         "network.conf:5: credit_author makes \" KELVOR Application Creator - " +
         kAuthor32 +
         "A \" 64 columns wide; the credit line has room for 63\n"
         "network.conf:6: version: a version starts with a digit, as 2026-12-01 does\n"
         "TEST.NA:2: the line starts with a blank; a tag holds no blanks and starts the line\n"
         "TEST.NA:3: the echo T makes \" T                 " +
         std::string(50, 'd') +
         "\" 69 columns wide; the frame of the echo list has room for 68\n"
         "TEST.NA:4: the tag net_food is listed twice; first on line 1\n"
         "TEST.NA:5: the description of NET_SNOW: '☃' (U+2603) is not in code page 437"},
    {"ATagWhoseDescriptionIsRefusedIsStillListed", "", "NET_FOOD ☃\nNET_FOOD b\n",
     "TEST.NA:1: the description of NET_FOOD: '☃' (U+2603) is not in code page 437\n"
     "TEST.NA:2: the tag NET_FOOD is listed twice; first on line 1"},
    {"OneValueTooWideForTwoScreensIsRefusedOnce", "network_name = " + std::string(70, 'N') + "\n",
     kExampleAreaList,
     "network.conf:1: network_name makes \" " + std::string(70, 'N') +
         " Application \" 84 columns wide; the title on the main screen has room for 77"},

    // Lists as DOS-era coordinators have them.
    {"Cp437WithCtrlZAtTheEnd",
     "",
     "NET_CAF\x90 Caf\x82 talk\r\nNET_BOX \xC9\xCD\xBB box\r\n\x1A",
     "",
     WithEchoes({{"NET_CAF\x90", "Caf\x82 talk"}, {"NET_BOX", "\xC9\xCD\xBB box"}}),
     {"TEST.NA: note: not UTF-8 text: read as code page 437"}},
    {"Cp437ControlBytesStayControls", "", "NET_FOOD Caf\x82\x0E\r\n",
     "TEST.NA:1: the description of NET_FOOD: control character U+000E"},
    {"Cp437NoBreakSpaceInATag", "", "NET\xFF\x82 Cooking\n",
     "TEST.NA:1: the tag NET\u00A0\u00E9 holds a blank (a no-break space)"},
    {"Utf8WithAByteOrderMarkIsNeverCp437", "", "\xEF\xBB\xBFNET_FOOD Caf\x82\n",
     "TEST.NA:1: the description of NET_FOOD: not UTF-8 text"},
    {"CtrlZInsideTheList", "", "NET_FOOD a\x1A\nNET_FRONT b\n",
     "TEST.NA:1: the description of NET_FOOD: control character U+001A"},
    {"TabsInADescriptionToTheNextMultipleOf8", "",
     "NET_FOOD\tCooking\tand\tEating\nNET_CAFÉ\t\tCafé\ttalk\t\nNET_TAB\t\tx\t\ty\n", "",
     WithEchoes({{"NET_FOOD", "Cooking and     Eating"},
                 {"NET_CAF\x90", "Caf\x82    talk"},
                 {"NET_TAB", "x               y"}})},
    {"NoEchoGivesTheExampleList",
     "",
     "; nothing yet\n\n",
     "",
     NetworkProfile{},
     {"TEST.NA: warning: no echo is listed; the program is built with the two example echoes, "
      "NET_FOOD and NET_FRONT"}},
};

class ProfileParsingTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileParsingTest, GivesTheProfileOrNamesTheFault) {
  const ProfileCase& c = GetParam();
  try {
    const profile::ParsedProfile read =
        profile::ParseProfile(c.settings, "network.conf", c.area_list, "TEST.NA");
    EXPECT_EQ(c.error, "") << "read without a fault";
    EXPECT_TRUE(read.profile == c.expected) << "a different profile";
    std::vector<std::string> remarks;
    for (const profile::Diagnostic& remark : read.remarks) remarks.push_back(remark.Message());
    EXPECT_EQ(remarks, c.remarks);
  } catch (const profile::ProfileError& error) {
    EXPECT_EQ(error.what(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(GoodAndBadFiles, ProfileParsingTest, ::testing::ValuesIn(kProfileCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& test_info) {
                           return std::string(test_info.param.name);
                         });

// Which files of a folder make the profile.
struct FolderCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::string error;  // each line after "<folder>"; empty: the profile's first tag is first_tag
  std::string first_tag = {};
  std::size_t files_read = 2;  // the settings file and the echo list
  std::string remark = {};     // after "<folder>"
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProfileFolderTest, FindsItsFilesOrSaysWhatIsMissing) {
  const FolderCase& c = GetParam();
  test_support::TempCurrentDirectory directory;
  for (const auto& [name, text] : c.files) std::ofstream(name, std::ios::binary) << text;
  try {
    const profile::ProfileFolder read = profile::ReadProfileFolder(directory.path());
    EXPECT_EQ(c.error, "") << "read without a fault";
    ASSERT_FALSE(read.profile.echo_list.empty());
    EXPECT_EQ(read.profile.echo_list.front().tag, c.first_tag);
    EXPECT_EQ(read.files_read.size(), c.files_read);
    if (c.remark.empty()) {
      EXPECT_TRUE(read.remarks.empty());
    } else {
      ASSERT_EQ(read.remarks.size(), 1u);
      EXPECT_EQ(read.remarks.front().Message(), directory.path() + c.remark);
    }
  } catch (const profile::ProfileError& error) {
    std::string expected = directory.path();  // before each line of c.error
    for (const char ch : c.error)
      expected += ch == '\n' ? "\n" + directory.path() : std::string(1, ch);
    EXPECT_EQ(error.what(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ProfileFolderTest,
    ::testing::Values(
        FolderCase{"TheOneNaFile", {{"network.conf", ""}, {"echoes.na", "ONE x\n"}}, "", "ONE"},
        FolderCase{"TheNamedOneOfSeveral",
                   {{"network.conf", "echo_list = TWO.NA\n"},
                    {"ONE.NA", "ONE x\n"},
                    {"TWO.NA", "TWO y\n"}},
                   "",
                   "TWO"},
        FolderCase{"SeveralNoneNamed",
                   {{"network.conf", ""}, {"ONE.NA", "ONE x\n"}, {"TWO.NA", "TWO y\n"}},
                   "/network.conf: the folder holds several .NA files (ONE.NA TWO.NA); name the "
                   "echo list's with echo_list = NAME.NA"},
        FolderCase{"NamedOneMissing",
                   {{"network.conf", "echo_list = NONE.NA\n"}, {"ONE.NA", "ONE x\n"}},
                   "/network.conf:1: echo_list: no file NONE.NA in the folder"},
        FolderCase{"NoSettingsFile",
                   {{"ONE.NA", "ONE x\n"}},
                   "/network.conf: missing: every profile has its settings file"},
        FolderCase{"NoNaFileGivesTheExampleList",
                   {{"network.conf", ""}},
                   "",
                   "NET_FOOD",
                   1,
                   ": warning: no .NA file with the echo list; the program is built with the two "
                   "example echoes, NET_FOOD and NET_FRONT"},
        FolderCase{"EveryFaultOfTheFolder",
                   {{"network.conf", "network_name = Kelvin\tNet\n"},
                    {"ONE.NA", "ONE x\n"},
                    {"TWO.NA", "TWO y\n"}},
                   "/network.conf: the folder holds several .NA files (ONE.NA TWO.NA); name the "
                   "echo list's with echo_list = NAME.NA\n"
                   "/network.conf:1: network_name: control character U+0009"}),
    [](const ::testing::TestParamInfo<FolderCase>& test_info) {
      return std::string(test_info.param.name);
    });

TEST(ShippedProfilesTest, TheDefaultSuppliesNoValuesAndTheExampleEchoList) {
  const profile::ProfileFolder read =
      profile::ReadProfileFolder(std::filesystem::path(KELVOR_NETWORK_FOLDERS) / "default");
  EXPECT_TRUE(read.profile == NetworkProfile{});
}

TEST(ProfileSourceTest, LiteralsHoldTheBytesExactly) {
  // A code page 437 letter before a hexadecimal digit, a quote and a backslash.
  const std::string source = profile::ProfileSource(WithSettings({.network_name = "Caf\x82"
                                                                                  "a \"Net\" \\ 2",
                                                                  .echo_coordinator = std::nullopt,
                                                                  .coordinator_bbs = std::nullopt,
                                                                  .coordinator_node = std::nullopt,
                                                                  .coordinator_phone = std::nullopt,
                                                                  .credit_author = "x"}));
  EXPECT_NE(source.find(R"({"network_name", "Caf\202a \"Net\" \\ 2"},)"), std::string::npos)
      << source;
  EXPECT_NE(source.find(R"({"echo_coordinator", std::nullopt},)"), std::string::npos) << source;
  EXPECT_NE(source.find(R"({"NET_FOOD", "Cooking and Eating"},)"), std::string::npos) << source;
}

TEST(ProfileReportTest, ARefusedProfileKeepsItsNotesForTheReport) {
  try {
    (void)profile::ParseProfile("", "network.conf", "NET_FOOD Caf\x82\nNET_FOOD again\n",
                                "TEST.NA");
    ADD_FAILURE() << "a tag listed twice is refused";
  } catch (const profile::ProfileError& error) {
    std::vector<std::string> report;
    for (const profile::Diagnostic& found : error.found()) report.push_back(found.Message());
    EXPECT_EQ(report, (std::vector<std::string>{
                          "TEST.NA: note: not UTF-8 text: read as code page 437",
                          "TEST.NA:2: error: the tag NET_FOOD is listed twice; first on line 1"}));
    EXPECT_EQ(error.errors().size(), 1u);
  }
}

TEST(ProfileReportTest, EveryRemarkAndErrorsUpToTheCapThenTheCountOfTheRest) {
  using profile::Severity;
  const std::vector<profile::Diagnostic> found = {
      {Severity::kNote, "A.NA", 0, "read as code page 437"},
      {Severity::kError, "A.NA", 1, "one"},
      {Severity::kError, "A.NA", 2, "two"},
      {Severity::kWarning, "A.NA", 3, "three"},
      {Severity::kError, "A.NA", 4, "four"},
      {Severity::kError, "A.NA", 5, "five"},
  };
  EXPECT_EQ(profile::ReportLines(found, 2),
            (std::vector<std::string>{"A.NA: note: read as code page 437", "A.NA:1: error: one",
                                      "A.NA:2: error: two", "A.NA:3: warning: three",
                                      "... and 2 more errors (4 in all)"}));
  EXPECT_EQ(profile::ReportLines(found, 4).size(), found.size());
  EXPECT_EQ(profile::ReportLines(found, 3).back(), "... and 1 more error (4 in all)");
}

}  // namespace
}  // namespace kelvor
