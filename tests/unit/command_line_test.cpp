#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line/command_line.h"
#include "app/command_line/program_options.h"

// The command line: the table-driven reading of options and what the program answers to
// --help, --version and a command line it cannot read.
namespace kelvor {
namespace {

using command_line::GivenOptions;
using command_line::Mistake;
using command_line::Option;

// A table with options that take values beside the two that go alone.
constexpr std::array kTable = {
    Option{.name = "--help", .value_name = "", .help = "show the help", .alone = true},
    Option{.name = "--version", .value_name = "", .help = "show the version", .alone = true},
    Option{.name = "--send", .value_name = "FILE", .help = "send a file"},
    Option{.name = "--to", .value_name = "HOST[:PORT]", .help = "where to"},
    Option{.name = "--quiet", .value_name = "", .help = "say less"},
};

struct ParseCase {
  const char* name;
  std::vector<std::string_view> arguments;
  // The options read, name=value each; or, when `mistake` is set, the message.
  std::vector<std::string> read;
  std::string mistake;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheOptionsOrSaysWhatIsWrong) {
  const auto parsed = command_line::Parse(GetParam().arguments, kTable);
  if (!GetParam().mistake.empty()) {
    ASSERT_TRUE(std::holds_alternative<Mistake>(parsed));
    EXPECT_EQ(std::get<Mistake>(parsed).message, GetParam().mistake);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<GivenOptions>(parsed)) << std::get<Mistake>(parsed).message;
  std::vector<std::string> read;
  for (const auto& [name, value] : std::get<GivenOptions>(parsed).options) {
    read.push_back(std::string(name) + "=" + value);
  }
  EXPECT_EQ(read, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, {}, ""}, ParseCase{"Help", {"--help"}, {"--help="}, ""},
        ParseCase{"Version", {"--version"}, {"--version="}, ""},
        ParseCase{"ValuesBothWays",
                  {"--send", "SMITH.APP", "--to=hub.example:24554", "--quiet"},
                  {"--send=SMITH.APP", "--to=hub.example:24554", "--quiet="},
                  ""},
        ParseCase{"ValueThatLooksLikeAnOption", {"--send", "--quiet"}, {"--send=--quiet"}, ""},
        ParseCase{"EmptyValue", {"--send="}, {"--send="}, ""},
        ParseCase{"Unknown", {"--fast"}, {}, "unknown option '--fast'"},
        ParseCase{"UnknownWithValue", {"--fast=yes"}, {}, "unknown option '--fast'"},
        ParseCase{"ShortOption", {"-h"}, {}, "unexpected argument '-h'"},
        ParseCase{"Word", {"SMITH.APP"}, {}, "unexpected argument 'SMITH.APP'"},
        ParseCase{"EmptyArgument", {""}, {}, "unexpected argument ''"},
        ParseCase{"DoubleDash", {"--"}, {}, "unexpected argument '--'"},
        ParseCase{"ControlBytesShownSafely", {"\x1b[2J"}, {}, "unexpected argument '?[2J'"},
        ParseCase{"WordAfterAnOption", {"--quiet", "x"}, {}, "unexpected argument 'x'"},
        ParseCase{"SwitchWithValue", {"--help=yes"}, {}, "option --help takes no value"},
        ParseCase{"MissingValue", {"--send"}, {}, "option --send needs a value (FILE)"},
        ParseCase{"Twice", {"--quiet", "--quiet"}, {}, "option --quiet is given twice"},
        ParseCase{"AloneWithAnother", {"--send", "F", "--help"}, {}, "option --help goes alone"},
        ParseCase{"HelpAndVersion", {"--help", "--version"}, {}, "option --help goes alone"}),
    [](const ::testing::TestParamInfo<ParseCase>& test_info) {
      return std::string(test_info.param.name);
    });

TEST(CommandLineTextTest, UsageLineAndOptionListComeFromTheTable) {
  EXPECT_EQ(command_line::UsageLine("kelvor", kTable),
            "usage: kelvor [--help | --version] [--send FILE] [--to HOST[:PORT]] [--quiet]");
  EXPECT_EQ(command_line::OptionList(kTable),
            "  --help            show the help\n"
            "  --version         show the version\n"
            "  --send FILE       send a file\n"
            "  --to HOST[:PORT]  where to\n"
            "  --quiet           say less\n");
}

network::NetworkProfile Profile(std::optional<std::string> name, std::size_t echoes) {
  network::NetworkProfile profile;
  profile.settings.network_name = std::move(name);
  profile.echo_list.assign(echoes, {"TAG", "Description"});
  return profile;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text ends with a line end";
  return lines;
}

TEST(ProgramOptionsTest, VersionNamesTheProgramTheNetworkAndItsEchoCount) {
  const std::string version(command_line::ProgramVersion());
  EXPECT_EQ(Lines(command_line::VersionText("kelvor-tamaracknet", Profile("TamarackNet", 42))),
            (std::vector<std::string>{"kelvor-tamaracknet " + version,
                                      "Network: TamarackNet (42 echoes)"}));
  EXPECT_EQ(Lines(command_line::VersionText("kelvor", Profile(std::nullopt, 2))),
            (std::vector<std::string>{"kelvor " + version, "Network: none named (2 echoes)"}));
  network::NetworkProfile dated = Profile("TamarackNet", 41);
  dated.settings.version = "2026-12-01";
  EXPECT_EQ(Lines(command_line::VersionText("kelvor", dated))[1],
            "Network: TamarackNet (41 echoes, version 2026-12-01)");
  // Profile texts are code page 437 (0x84 is a-umlaut); what is printed is UTF-8.
  EXPECT_EQ(Lines(command_line::VersionText("k", Profile("N\x84t", 1)))[1],
            "Network: N\xc3\xa4t (1 echo)");
}

const std::string kUsage =
    "usage: kelvor [--help | --version] [--send FILE.APP] [--from ADDRESS] [--to HOST[:PORT]] "
    "[--packet OUT.PKT]";

TEST(ProgramOptionsTest, AnswersHelpVersionAndMistakes) {
  const network::NetworkProfile profile = Profile("TamarackNet", 3);
  const auto answer = [&](std::vector<std::string_view> arguments) {
    return command_line::AnswerCommandLine("kelvor", arguments, profile);
  };
  EXPECT_FALSE(answer({}).has_value()) << "no arguments: the program runs on the terminal";

  const auto help = answer({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->status, 0);
  EXPECT_EQ(help->standard_error, "");
  EXPECT_TRUE(help->standard_output.starts_with(kUsage + "\n"));
  EXPECT_NE(help->standard_output.find("apply to join TamarackNet"), std::string::npos);
  for (const Option& option : command_line::ProgramOptions()) {
    const std::string spelled =
        std::string(option.name) +
        (option.value_name.empty() ? "" : " " + std::string(option.value_name));
    EXPECT_NE(help->standard_output.find("  " + spelled + "  "), std::string::npos) << option.name;
  }
  // How the application is sent follows from whether the network names its node's host.
  EXPECT_NE(help->standard_output.find("takes applications by other means than --send"),
            std::string::npos);
  network::NetworkProfile sending = profile;
  sending.settings.coordinator_binkp = "binkp.example.org";
  const std::string sending_help = command_line::HelpText("kelvor", sending);
  EXPECT_NE(sending_help.find("--send delivers the file to the coordinator's node over binkp"),
            std::string::npos);
  EXPECT_EQ(sending_help.find("other means"), std::string::npos);

  const auto version = answer({"--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->status, 0);
  EXPECT_EQ(version->standard_output, command_line::VersionText("kelvor", profile));
  EXPECT_EQ(version->standard_error, "");

  for (const auto& wrong : std::vector<std::vector<std::string_view>>{
           {"--fast"}, {"-h"}, {"SMITH.APP"}, {"--help", "--version"}, {"--version=1"}}) {
    const auto mistake = answer(wrong);
    ASSERT_TRUE(mistake.has_value()) << wrong[0];
    EXPECT_EQ(mistake->status, command_line::kExitUsage) << wrong[0];
    EXPECT_EQ(mistake->standard_output, "") << wrong[0];
    const std::vector<std::string> lines = Lines(mistake->standard_error);
    ASSERT_EQ(lines.size(), 2u) << mistake->standard_error;
    EXPECT_TRUE(lines[0].starts_with("kelvor: ")) << lines[0];
    EXPECT_EQ(lines[1], kUsage);
  }
}

}  // namespace
}  // namespace kelvor
