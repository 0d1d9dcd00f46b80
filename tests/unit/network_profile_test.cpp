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
  std::string error;      // the message; empty: the profile reads as `expected`
  NetworkProfile expected = {};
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
     "T " + std::string(49, 'd') + "\n" + kTag30 + " " + std::string(36, 'd') + "\n", "",
     NetworkProfile{.settings = {.network_name = kName33,
                                 .echo_coordinator = std::nullopt,
                                 .coordinator_bbs = kBbs20,
                                 .coordinator_node = kNode31,
                                 .coordinator_phone = std::nullopt,
                                 .credit_author = kAuthor32},
                    .echo_list = {{"T", std::string(49, 'd')}, {kTag30, std::string(36, 'd')}}}},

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
    {"TabInsideADescription", "", "NET_FOOD Cooking\tEating\n",
     "TEST.NA:1: the description of NET_FOOD: control character U+0009"},
    {"EchoTooWideForTheFrame", "", "NET_FOOD a\nT " + std::string(50, 'd') + "\n",
     "TEST.NA:2: the echo T makes \" T                 " + std::string(50, 'd') +
         "\" 69 columns wide; the frame of the echo list has room for 68"},
    {"NoEcho", "", "; nothing yet\n\n", "TEST.NA: no echo is listed"},
};

class ProfileParsingTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileParsingTest, GivesTheProfileOrNamesTheFault) {
  const ProfileCase& c = GetParam();
  try {
    const NetworkProfile read =
        profile::ParseProfile(c.settings, "network.conf", c.area_list, "TEST.NA");
    EXPECT_EQ(c.error, "") << "read without a fault";
    EXPECT_TRUE(read == c.expected) << "a different profile";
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
  std::string error;  // after "<folder>/"; empty: the profile's first tag is first_tag
  std::string first_tag = {};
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
    EXPECT_EQ(read.files_read.size(), 2u) << "the settings file and the echo list";
  } catch (const profile::ProfileError& error) {
    EXPECT_EQ(error.what(), directory.path() + c.error);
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
        FolderCase{"NoNaFile", {{"network.conf", ""}}, ": no .NA file with the echo list"}),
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
}

}  // namespace
}  // namespace kelvor
