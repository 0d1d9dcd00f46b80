#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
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

// A table with options that take values beside the two that go alone; --send and --setup
// share their first letters, so "--se" stands for neither.
constexpr std::array kTable = {
    Option{.name = "--help",
           .short_name = 'h',
           .value_name = "",
           .help = "show the help",
           .alone = true},
    Option{.name = "--version",
           .short_name = 'V',
           .value_name = "",
           .help = "show the version",
           .alone = true},
    Option{.name = "--send", .value_name = "FILE", .help = "send a file"},
    Option{.name = "--setup", .value_name = "", .help = "set up"},
    Option{.name = "--to", .value_name = "HOST[:PORT]", .help = "where to"},
    Option{.name = "--quiet", .short_name = 'q', .value_name = "", .help = "say less"},
    Option{.name = "--list", .value_name = "", .help = "list folders", .operands = "DIR..."},
};

struct ParseCase {
  const char* name;
  std::vector<std::string_view> arguments;
  // The options read, name=value each, and the first mistake's message (empty for none).
  std::vector<std::string> read;
  std::string mistake;
  std::vector<std::string> operands = {};
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheOptionsAndSaysWhatIsWrong) {
  const command_line::ReadLine line = command_line::Parse(GetParam().arguments, kTable);
  std::vector<std::string> read;
  for (const auto& [name, value] : line.given.options) {
    read.push_back(std::string(name) + "=" + value);
  }
  EXPECT_EQ(read, GetParam().read);
  EXPECT_EQ(line.mistake ? line.mistake->message : "", GetParam().mistake);
  EXPECT_EQ(line.given.operands, GetParam().operands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, {}, ""}, ParseCase{"Help", {"--help"}, {"--help="}, ""},
        ParseCase{"Version", {"--version"}, {"--version="}, ""},
        ParseCase{"ShortForms", {"-h"}, {"--help="}, ""},
        ParseCase{
            "ShortFormsTogether", {"-qh"}, {"--quiet=", "--help="}, "option --help goes alone"},
        ParseCase{"ValuesBothWays",
                  {"--send", "SMITH.APP", "--to=hub.example:24554", "--quiet"},
                  {"--send=SMITH.APP", "--to=hub.example:24554", "--quiet="},
                  ""},
        ParseCase{"Abbreviations",
                  {"--sen", "F", "--t=h", "--q"},
                  {"--send=F", "--to=h", "--quiet="},
                  ""},
        ParseCase{"AbbreviationOfTwo",
                  {"--se", "F"},
                  {},
                  "option '--se' is ambiguous: --send, --setup",
                  {"F"}},
        ParseCase{"ValueThatLooksLikeAnOption", {"--send", "--quiet"}, {"--send=--quiet"}, ""},
        ParseCase{"EmptyValue", {"--send="}, {"--send="}, ""},
        ParseCase{"DoubleDashAlone", {"--"}, {}, ""},
        ParseCase{"DoubleDashEndsTheOptions",
                  {"--quiet", "--", "--help"},
                  {"--quiet="},
                  "unexpected argument '--help'",
                  {"--help"}},
        ParseCase{"Unknown", {"--fast"}, {}, "unknown option '--fast'"},
        ParseCase{"UnknownWithValue", {"--fast=yes"}, {}, "unknown option '--fast'"},
        ParseCase{"UnknownShort", {"-x"}, {}, "unknown option '-x'"},
        ParseCase{"Word", {"SMITH.APP"}, {}, "unexpected argument 'SMITH.APP'", {"SMITH.APP"}},
        // The operands of the option that takes them, wherever they stand.
        ParseCase{"Operands",
                  {"in", "--list", "out", "-q", "--", "-h"},
                  {"--list=", "--quiet="},
                  "",
                  {"in", "out", "-h"}},
        ParseCase{"NoOperand",
                  {"--list", "-q"},
                  {"--list=", "--quiet="},
                  "option --list needs DIR... (one at least)"},
        ParseCase{"Dash", {"-"}, {}, "unexpected argument '-'", {"-"}},
        ParseCase{"EmptyArgument", {""}, {}, "unexpected argument ''", {""}},
        ParseCase{
            "ControlBytesShownSafely", {"\x1b[2J"}, {}, "unexpected argument '?[2J'", {"\x1b[2J"}},
        ParseCase{
            "ControlBytesInAnOptionShownSafely", {"--\x1b[2J"}, {}, "unknown option '--?[2J'"},
        // The first mistake is the one told; the options are read past it.
        ParseCase{"ReadOnPastAMistake",
                  {"--quiet", "x", "--fast", "-h"},
                  {"--quiet=", "--help="},
                  "unexpected argument 'x'",
                  {"x"}},
        ParseCase{"SwitchWithValue", {"--help=yes"}, {}, "option --help takes no value"},
        ParseCase{"AbbreviatedSwitchWithValue", {"--q=yes"}, {}, "option --quiet takes no value"},
        ParseCase{"MissingValue", {"--send"}, {}, "option --send needs a value (FILE)"},
        ParseCase{"Twice", {"--quiet", "-q"}, {"--quiet="}, "option --quiet is given twice"},
        ParseCase{"AloneWithAnother",
                  {"--send", "F", "--help"},
                  {"--send=F", "--help="},
                  "option --help goes alone"},
        ParseCase{"HelpAndVersion",
                  {"--help", "--version"},
                  {"--help=", "--version="},
                  "option --help goes alone"}),
    [](const ::testing::TestParamInfo<ParseCase>& test_info) {
      return std::string(test_info.param.name);
    });

TEST(ParseTest, ReadsAgainFromTheStart) {
  // getopt_long keeps its place between calls; each reading starts afresh.
  EXPECT_EQ(
      command_line::Parse(std::vector<std::string_view>{"-q", "--fast"}, kTable).mistake->message,
      "unknown option '--fast'");
  EXPECT_FALSE(
      command_line::Parse(std::vector<std::string_view>{"-q"}, kTable).mistake.has_value());
}

TEST(CommandLineTextTest, UsageLineAndOptionListComeFromTheTable) {
  EXPECT_EQ(command_line::UsageLine("kelvor", kTable),
            "usage: kelvor [--help | --version] [--send FILE] [--setup] [--to HOST[:PORT]]\n"
            "              [--quiet] [--list DIR...]");
  EXPECT_EQ(command_line::UsageLine("k", std::span(kTable).subspan(2, 2)),
            "usage: k [--send FILE] [--setup]");
  // A help too long for its column goes on, lined up, between words.
  constexpr std::array kLongHelps = {
      Option{.name = "--charset",
             .value_name = "auto|utf-8|cp437",
             .help = "the terminal's glyphs: asked of it, or as given (online: auto), whatever "
                     "the locale says"},
      Option{.name = "--quiet", .short_name = 'q', .value_name = "", .help = "say less"},
  };
  EXPECT_EQ(command_line::OptionList(kLongHelps),
            "      --charset auto|utf-8|cp437  the terminal's glyphs: asked of it, or as\n"
            "                                  given (online: auto), whatever the locale\n"
            "                                  says\n"
            "  -q, --quiet                     say less\n");
  EXPECT_EQ(command_line::OptionList(kTable),
            "  -h, --help            show the help\n"
            "  -V, --version         show the version\n"
            "      --send FILE       send a file\n"
            "      --setup           set up\n"
            "      --to HOST[:PORT]  where to\n"
            "  -q, --quiet           say less\n"
            "      --list DIR...     list folders\n");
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

const std::vector<std::string> kCopyright = {
    "Copyright (C) 2026 The KELVOR authors.", "License MIT: <https://opensource.org/licenses/MIT>.",
    "This is free software: you are free to change and redistribute it.",
    "There is NO WARRANTY, to the extent permitted by law."};

std::vector<std::string> Joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(ProgramOptionsTest, VersionNamesTheProgramTheNetworkWhereSendGoesAndTheLicense) {
  const std::string version(command_line::ProgramVersion());
  EXPECT_EQ(Lines(command_line::VersionText("kelvor-tamaracknet", Profile("TamarackNet", 42))),
            Joined({"kelvor-tamaracknet (KELVOR) " + version, "Network: TamarackNet (42 echoes)"},
                   kCopyright));
  EXPECT_EQ(Lines(command_line::VersionText("kelvor", Profile(std::nullopt, 2))),
            Joined({"kelvor (KELVOR) " + version, "Network: none named (2 echoes)"}, kCopyright));
  network::NetworkProfile dated = Profile("TamarackNet", 41);
  dated.settings.version = "2026-12-01";
  EXPECT_EQ(Lines(command_line::VersionText("kelvor", dated))[1],
            "Network: TamarackNet (41 echoes, version 2026-12-01)");
  // Profile texts are code page 437 (0x84 is a-umlaut); what is printed is UTF-8.
  EXPECT_EQ(Lines(command_line::VersionText("k", Profile("N\x84t", 1)))[1],
            "Network: N\xc3\xa4t (1 echo)");

  // Where --send delivers, before anything is sent: binkp's port where the host names none.
  struct SendCase {
    std::optional<std::string> coordinator, node, binkp, applicant_address;
    std::vector<std::string> lines;
  };
  for (const SendCase& c : {
           SendCase{"Odile Br\x84nnstr\x94m",
                    "1:3941/17",
                    "binkp.example.org",
                    "1:3941/9999",
                    {"--send goes to: node 1:3941/17 (Odile Br\xc3\xa4nnstr\xc3\xb6m)",
                     "  at the binkp host binkp.example.org:24554",
                     "  from the applicant address 1:3941/9999"}},
           SendCase{std::nullopt,
                    "2:5020/1",
                    "[2001:db8::1]:24555",
                    std::nullopt,
                    {"--send goes to: node 2:5020/1", "  at the binkp host [2001:db8::1]:24555",
                     "  from the address given with --from"}},
       }) {
    network::NetworkProfile sending = Profile("TamarackNet", 41);
    sending.settings.echo_coordinator = c.coordinator;
    sending.settings.coordinator_node = c.node;
    sending.settings.coordinator_binkp = c.binkp;
    sending.settings.applicant_address = c.applicant_address;
    EXPECT_EQ(Lines(command_line::VersionText("kelvor-tamaracknet", sending)),
              Joined(Joined({"kelvor-tamaracknet (KELVOR) " + version,
                             "Network: TamarackNet (41 echoes)"},
                            c.lines),
                     kCopyright));
  }
}

const std::string kUsage =
    "usage: kelvor [--help | --version] [--send FILE.APP] [--from ADDRESS]\n"
    "              [--to HOST[:PORT]] [--packet OUT.PKT] [--verbose]\n"
    "              [--applications DIR...] [--show FILE.APP...] [--format FORMAT]\n"
    "              [--intake DIR] [--door DROPFILE] [--idle MINUTES]\n"
    "              [--time-limit MINUTES] [--max-applications N] [--keep-free MIB]\n"
    "              [--charset auto|utf-8|cp437] [--palette pc|terminal]";

TEST(ProgramOptionsTest, AnswersHelpVersionAndMistakes) {
  const network::NetworkProfile profile = Profile("TamarackNet", 3);
  const auto answer = [&](std::vector<std::string_view> arguments) {
    return command_line::AnswerCommandLine("kelvor-tamaracknet", arguments, profile);
  };
  EXPECT_EQ(command_line::UsageLine("kelvor", command_line::ProgramOptions()), kUsage);
  EXPECT_FALSE(answer({}).has_value()) << "no arguments: the program runs on the terminal";
  EXPECT_FALSE(answer({"--"}).has_value()) << "only the end of the options: the same";

  const std::string help = command_line::HelpText("kelvor-tamaracknet", profile);
  EXPECT_TRUE(
      help.starts_with("usage: kelvor-tamaracknet [--help | --version] [--send FILE.APP]\n"))
      << help;
  EXPECT_NE(help.find("apply to join TamarackNet"), std::string::npos);
  for (const Option& option : command_line::ProgramOptions()) {
    const std::string spelled =
        std::string(option.name) +
        (option.value_name.empty() ? "" : " " + std::string(option.value_name)) +
        (option.operands.empty() ? "" : " " + std::string(option.operands));
    EXPECT_NE(help.find(spelled + "  "), std::string::npos) << option.name;
  }
  EXPECT_NE(help.find("  -h, --help  "), std::string::npos);
  // Every line fits an 80-column terminal, however many options the table holds.
  for (const std::string& text : {help, command_line::HelpText("kelvor-tamaracknet", [&] {
                                    network::NetworkProfile sending = profile;
                                    sending.settings.coordinator_binkp = "binkp.example.org";
                                    return sending;
                                  }())}) {
    for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_NE(help.find("  -V, --version  "), std::string::npos);
  // How the application is sent follows from whether the network names its node's host.
  EXPECT_NE(help.find("takes applications by other means than --send"), std::string::npos);
  network::NetworkProfile sending = profile;
  sending.settings.coordinator_binkp = "binkp.example.org";
  const std::string sending_help = command_line::HelpText("kelvor", sending);
  EXPECT_NE(sending_help.find("--send delivers the file to the coordinator's node over binkp"),
            std::string::npos);
  EXPECT_EQ(sending_help.find("other means"), std::string::npos);

  // --help (in any of its spellings) wins over anything else on the line, mistakes included;
  // after "--" it is no option.
  for (const auto& arguments :
       std::vector<std::vector<std::string_view>>{{"--help"},
                                                  {"-h"},
                                                  {"--he"},
                                                  {"--version", "--help"},
                                                  {"SMITH.APP", "-h"},
                                                  {"--fast", "--help"},
                                                  {"--send", "X.APP", "--to", "-", "--help"}}) {
    const auto given = answer(arguments);
    ASSERT_TRUE(given.has_value()) << arguments[0];
    EXPECT_EQ(given->status, 0) << arguments[0];
    EXPECT_EQ(given->standard_output, help) << arguments[0];
    EXPECT_EQ(given->standard_error, "") << arguments[0];
  }

  for (const auto& arguments :
       std::vector<std::vector<std::string_view>>{{"--version"}, {"-V"}, {"--vers"}}) {
    const auto version = answer(arguments);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->status, 0);
    EXPECT_EQ(version->standard_output, command_line::VersionText("kelvor-tamaracknet", profile));
    EXPECT_EQ(version->standard_error, "");
  }

  struct MistakeCase {
    std::vector<std::string_view> arguments;
    std::string message;
  };
  for (const MistakeCase& c : std::vector<MistakeCase>{
           {{"--fast"}, "unknown option '--fast'"},
           {{"-x"}, "unknown option '-x'"},
           {{"SMITH.APP"}, "unexpected argument 'SMITH.APP'"},
           {{"--", "--help"}, "unexpected argument '--help'"},
           {{"--version", "--send", "X.APP"}, "option --version goes alone"},
           {{"--version=1"}, "option --version takes no value"},
           {{"--from", "1:2/3"}, "option --from goes with --send"},
           {{"--send", "X.APP", "--to", "h", "--packet", "P"},
            "options --to and --packet do not go together: --packet connects nowhere"},
           {{"--applications"}, "option --applications needs DIR... (one at least)"},
           {{"--format=tsv"}, "option --format goes with --applications"},
           {{"--applications", "in", "--format", "xls"},
            "--format: 'xls' is none of text, tsv and csv"},
           {{"--applications", "in", "--send", "X.APP"},
            "options --applications and --send do not go together"},
           {{"-v"}, "option --verbose goes with --send"},
           {{"--show"}, "option --show needs FILE.APP... (one at least)"},
           {{"--show", "X.APP", "--send", "Y.APP"},
            "options --show and --send do not go together"},
           {{"--show", "X.APP", "--format", "csv"}, "option --format goes with --applications"},
           {{"--show", "X.APP", "--intake", "in"}, "option --intake does not go with --show"},
           {{"--intake="}, "option --intake needs a folder (DIR)"},
           {{"--idle", "5"}, "option --idle goes with --intake"},
           {{"--intake", "in", "--idle", "0"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '0'"},
           {{"--intake", "in", "--idle=1441"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '1441'"},
           {{"--intake", "in", "--idle", "1440.001"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '1440.001'"},
           {{"--intake", "in", "--idle", "0.000"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '0.000'"},
           {{"--intake", "in", "--idle", ".5"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '.5'"},
           {{"--intake", "in", "--idle", "1e2"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '1e2'"},
           {{"--intake", "in", "--idle", "99999999999999999999999"},
            "option --idle needs a number of minutes above 0 and at most 1440, not "
            "'99999999999999999999999'"},
           {{"--intake", "in", "--idle", "-1"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '-1'"},
           {{"--intake", "in", "--idle", "5m\x1b"},
            "option --idle needs a number of minutes above 0 and at most 1440, not '5m?'"},
           {{"--max-applications", "5"}, "option --max-applications goes with --intake"},
           {{"--intake", "in", "--max-applications", "0"},
            "option --max-applications needs a whole number from 1 to 1000000, not '0'"},
           {{"--intake", "in", "--max-applications=1e3"},
            "option --max-applications needs a whole number from 1 to 1000000, not '1e3'"},
           {{"--keep-free", "5"}, "option --keep-free goes with --intake"},
           {{"--intake", "in", "--keep-free", "-1"},
            "option --keep-free needs a whole number of MiB from 0 to 1073741824, not '-1'"},
           {{"--applications", "in", "--keep-free", "5"},
            "option --keep-free does not go with --applications"},
           {{"--time-limit", "60"}, "option --time-limit goes with --intake"},
           {{"--intake", "in", "--time-limit", "0"},
            "option --time-limit needs a number of minutes above 0 and at most 1440, not '0'"},
           {{"--charset", "latin1"}, "option --charset takes auto, utf-8 or cp437, not 'latin1'"},
           {{"--send", "X.APP", "--intake", "in"}, "option --intake does not go with --send"},
           {{"--door", "door32.sys"}, "option --door goes with --intake"},
           {{"--intake", "in", "--door="}, "option --door needs a drop file (DROPFILE)"},
           {{"--applications", "in", "--door", "door32.sys"},
            "option --door does not go with --applications"},
           {{"--applications", "in", "--charset", "cp437"},
            "option --charset does not go with --applications"},
           {{"--palette", "vga"}, "option --palette takes pc or terminal, not 'vga'"},
           {{"--send", "X.APP", "--palette=pc"}, "option --palette does not go with --send"}}) {
    const auto mistake = answer(c.arguments);
    ASSERT_TRUE(mistake.has_value()) << c.message;
    EXPECT_EQ(mistake->status, command_line::kExitUsage) << c.message;
    EXPECT_EQ(mistake->standard_output, "") << c.message;
    EXPECT_EQ(mistake->standard_error,
              "kelvor-tamaracknet: " + c.message + "\n" +
                  command_line::UsageLine("kelvor-tamaracknet", command_line::ProgramOptions()) +
                  "\nTry 'kelvor-tamaracknet --help' for more information.\n");
  }
}

TEST(ProgramOptionsTest, ScreenRunOptionsSayWhereApplicationsGoAndHowTheTerminalIsTaken) {
  using terminal::Charset;
  using namespace std::chrono_literals;
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::string> intake;
    std::chrono::milliseconds idle;
    Charset charset;  // as the run takes it
    std::optional<std::string> drop_file = std::nullopt;
    bool keep_palette = false;
    std::chrono::milliseconds time_limit = 60min;
  };
  const Case cases[] = {
      {{}, std::nullopt, 15min, Charset::kFromLocale},
      {{"--charset", "cp437"}, std::nullopt, 15min, Charset::kCp437},
      {{"--charset=AUTO"}, std::nullopt, 15min, Charset::kDetect},
      {{"--intake", "/srv/in"}, "/srv/in", 15min, Charset::kDetect},
      {{"--intake=/srv/in", "--idle", "2", "--charset", "utf-8"}, "/srv/in", 2min, Charset::kUtf8},
      {{"--intake", "in", "--idle", "0.05"}, "in", 3s, Charset::kDetect},
      {{"--intake", "in", "--idle", "1440"}, "in", 24h, Charset::kDetect},
      {{"--intake", "in", "--idle", "1440.000"}, "in", 24h, Charset::kDetect},
      {{"--intake", "in", "--idle", "0030.5"}, "in", 1830s, Charset::kDetect},
      {{"--intake", "in", "--idle", "2."}, "in", 2min, Charset::kDetect},
      {{"--intake", "in", "--idle", "0.00001"}, "in", 1ms, Charset::kDetect},
      {{"--intake", "in", "--idle", "0.0000125"}, "in", 1ms, Charset::kDetect},
      {{"--intake", "in", "--idle", "0.000025"}, "in", 2ms, Charset::kDetect},
      // A door writes code page 437 and asks nothing, unless told otherwise.
      {{"--intake", "in", "--door", "/bbs/door32.sys"},
       "in",
       15min,
       Charset::kCp437,
       "/bbs/door32.sys"},
      {{"--door=d.sys", "--intake", "in", "--charset", "auto"},
       "in",
       15min,
       Charset::kDetect,
       "d.sys"},
      {{"--palette", "terminal"}, std::nullopt, 15min, Charset::kFromLocale, std::nullopt, true},
      {{"--palette=PC", "--intake", "in"}, "in", 15min, Charset::kDetect, std::nullopt, false},
      {{"--intake", "in", "--time-limit", "90"},
       "in",
       15min,
       Charset::kDetect,
       std::nullopt,
       false,
       90min},
      {{"--intake", "in", "--time-limit=0.5", "--idle", "20"},
       "in",
       20min,
       Charset::kDetect,
       std::nullopt,
       false,
       30s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "none" : std::string(c.arguments[0]));
    EXPECT_FALSE(command_line::AnswerCommandLine("kelvor", c.arguments, Profile("N", 1)))
        << "nothing to answer: the screen program runs";
    const command_line::RunOptions run = command_line::ScreenRunOptions(c.arguments);
    EXPECT_EQ(run.intake_folder, c.intake);
    EXPECT_EQ(run.idle_limit, c.idle);
    EXPECT_EQ(run.time_limit, c.time_limit);
    EXPECT_EQ(command_line::RunCharset(run), c.charset);
    EXPECT_EQ(run.door_drop_file, c.drop_file);
    EXPECT_EQ(run.keep_palette, c.keep_palette);
  }
  const command_line::RunOptions bounded = command_line::ScreenRunOptions(
      std::vector<std::string_view>{"--intake", "in", "--max-applications", "20", "--keep-free=0"});
  EXPECT_EQ(bounded.intake_limits.most_applications, 20);
  EXPECT_EQ(bounded.intake_limits.keep_free_bytes, 0u);
  const command_line::RunOptions defaults =
      command_line::ScreenRunOptions(std::vector<std::string_view>{"--intake", "in"});
  EXPECT_EQ(defaults.intake_limits.most_applications, 1000);
  EXPECT_EQ(defaults.intake_limits.keep_free_bytes, 100u * 1024 * 1024);
}

}  // namespace
}  // namespace kelvor
