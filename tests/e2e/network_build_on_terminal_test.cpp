#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/echolist/echo_list_screens.h"
#include "e2e/xterm_keys.h"
#include "network/echo_list.h"
#include "profile/profile_reader.h"
#include "screen/cp437.h"
#include "support/cups_server.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// The program as built for a network, on a pseudo-terminal: the example network's values on
// every screen that carries them and in the application file, and the default build with
// every token as written. Each screen is first awaited as the in-process run with the
// profile read from the same folder draws it, then its texts are checked as written here.
namespace kelvor::test_support {
namespace {

// Keys as the program reads them and as the terminal sends them.
struct Keys {
  std::vector<std::string> pc;
  std::string bytes;

  Keys operator+(const Keys& more) const {
    Keys sum = *this;
    sum.pc.insert(sum.pc.end(), more.pc.begin(), more.pc.end());
    sum.bytes += more.bytes;
    return sum;
  }
};

Keys Named(const std::string& names) {
  return {PcKeys(names), TerminalBytes(names)};
}

// ASCII text, one key a character.
Keys Typed(const std::string& text) {
  Keys keys;
  for (const char c : text) keys.pc.emplace_back(1, c);
  keys.bytes = text;
  return keys;
}

// The values of the application file fixture.
Keys FillTheFormAndConfirm() {
  Keys keys = Named("Enter");
  for (const char* value : {"John", "Smith", "12 Main Street", "Springfield", "IL", "The Night Owl",
                            "555-0100", "555-0199", "33600", "FrontDoor", "", "Wildcat!"}) {
    keys = keys + Typed(value) + Named("Enter");
  }
  return keys + Typed("Y");
}

struct Build {
  const char* name;
  const char* binary;
  const char* profile;  // a folder of network/
  int title_column;
  std::string title;
  int generator_column;
  std::string credit;
  std::string echo_header;
  std::string first_echo;  // on the first page
  int pages;               // of echoes, before the closing page
  int last_echo_row;       // on the last of them
  std::string last_echo;
  std::string thanks;
  std::string send_back;
  std::string send_line;  // row 20 of the closing screen: the command that sends the file
  std::string file_head;  // the application file's first four lines, code page 437
  bool tokens_left;
  std::string print_title;  // the print-out's job in the queue
  std::string print_line;   // one line of the print-out, UTF-8
};

void PrintTo(const Build& build, std::ostream* out) {
  *out << build.name;
}

const Build kBuilds[] = {
    {.name = "Default",
     .binary = KELVOR_BINARY,
     .profile = "default",
     .title_column = 27,
     .title = " <YOURNET> Application ",
     .generator_column = 32,
     .credit = " KELVOR Application Creator - The KELVOR Team ",
     .echo_header = "      Send all Areafixes and mail to <NEC Nodenumber>",
     .first_echo = " NET_FOOD          Cooking and Eating",
     .pages = 1,
     .last_echo_row = 9,
     .last_echo = " NET_FRONT         Front Door Technical Help",
     .thanks = "        Thank you for joining <YOURNET>",
     .send_back = "       <NECs BBS> at <NECs Nodenumber>.",
     .send_line = "",
     .file_head = "<YOURNET> Application for John Smith\r\n"
                  "Please send this application to <Echo Coord.> at\r\n"
                  "<Your NEC's BBS>. FidoNET number <NECs Node Number>,\r\n"
                  "or upload it to the BBS at <NECs BBS Phone Number>.\r\n",
     .tokens_left = true,
     .print_title = "Echo list",
     .print_line = " NET_FOOD          Cooking and Eating\r\n"},
    {.name = "Example",
     .binary = KELVOR_EXAMPLE_BINARY,
     .profile = "example",
     .title_column = 28,
     .title = " TamarackNet Application ",
     .generator_column = 34,
     .credit = " KELVOR Application Creator - TamarackNet Echo Desk ",
     .echo_header = "      Send all Areafixes and mail to 1:3941/17",
     .first_echo = " TAM_ANNOUNCE      Network announcements (read only)",
     .pages = 4,
     .last_echo_row = 12,
     .last_echo = " TAM_OFFTOPIC      Anything else, politely",
     .thanks = "        Thank you for joining TamarackNet",
     .send_back = "       The Lantern Room BBS at 1:3941/17.",
     .send_line = "                 To send it now: kelvor_example --send SMITH.APP",
     .file_head = "TamarackNet Application for John Smith\r\n"
                  "Please send this application to Odile Br\x84nnstr\x94m at\r\n"
                  "The Lantern Room BBS. FidoNET number 1:3941/17,\r\n"
                  "or upload it to the BBS at +1-555-0142.\r\n",
     .tokens_left = false,
     .print_title = "TamarackNet echo list",
     .print_line = " TAM_CAFE          Café talk: coffee and tea\r\n"},
};

std::string Shown(const VtermScreen& screen, int row, int column, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += screen.TextAt(row, column + static_cast<int>(i));
  return text;
}

bool ShowsAToken(const VtermScreen& screen) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (Shown(screen, row, 1, screen.columns()).find('<') != std::string::npos) return true;
  }
  return false;
}

class NetworkBuildTest : public ::testing::TestWithParam<Build> {
 protected:
  NetworkBuildTest()
      : profile_(profile::ReadProfileFolder(std::filesystem::path(KELVOR_NETWORK_FOLDERS) /
                                            GetParam().profile)
                     .profile),
        run_(Options()) {
    printers_.AddPrinter("echoes");
    printers_.SetDefault("echoes");
  }

  PtyOptions Options() const {
    PtyOptions options;
    options.binary = GetParam().binary;
    options.extra_environment = {"CUPS_SERVER=" + printers_.socket_path()};
    return options;
  }

  // Sends the keys and waits until the terminal shows what the in-process run with the
  // folder's profile shows after all the keys so far.
  ::testing::AssertionResult Press(const Keys& keys) {
    keys_ = keys_ + keys;
    run_.Send(keys.bytes);
    TempCurrentDirectory elsewhere;  // the in-process run's application file goes here
    const ScenarioOutcome model = RunScenario(keys_.pc, profile_, true, ProgramName());
    return run_.ShowsModel(model.screen, model.beeps);
  }

  const VtermScreen& screen() const { return run_.screen(); }
  static std::string ProgramName() {
    return std::filesystem::path(GetParam().binary).filename().string();
  }
  void ExpectTokensAsTheBuildHasThem() const {
    EXPECT_EQ(ShowsAToken(screen()), GetParam().tokens_left);
  }

  TempCurrentDirectory directory_;  // the program's current directory: before run_
  CupsServer printers_;             // the program's CUPS server: before run_
  network::NetworkProfile profile_;
  ProgramOnTerminal run_;
  Keys keys_;
};

TEST_P(NetworkBuildTest, EveryScreenAndTheFileCarryTheBuildsValues) {
  const Build& build = GetParam();
  ASSERT_TRUE(Press({}));
  EXPECT_EQ(Shown(screen(), 12, build.title_column, build.title.size()), build.title);
  EXPECT_EQ(Shown(screen(), 13, build.generator_column, 13), "  Generator  ");
  EXPECT_EQ(Shown(screen(), 22, 16, build.credit.size()), build.credit);
  ExpectTokensAsTheBuildHasThem();

  ASSERT_TRUE(Press(Named("Right Enter")));
  EXPECT_EQ(Shown(screen(), 5, 7, build.echo_header.size()), build.echo_header);
  EXPECT_EQ(Shown(screen(), echolist::kFirstEntryRow, 7, build.first_echo.size()),
            build.first_echo);
  for (int page = 2; page <= build.pages; ++page) ASSERT_TRUE(Press(Typed("z"))) << page;
  EXPECT_EQ(Shown(screen(), build.last_echo_row, 7, build.last_echo.size()), build.last_echo);
  ExpectTokensAsTheBuildHasThem();
  ASSERT_TRUE(Press(Typed("z")));
  EXPECT_EQ(Shown(screen(), 21, 18, 44), "  END OF LIST     Press any key to continue.");
  ASSERT_TRUE(Press(Typed("z")));
  EXPECT_EQ(Shown(screen(), 12, build.title_column, build.title.size()), build.title)
      << "back at the main screen";

  ASSERT_TRUE(Press(FillTheFormAndConfirm()));
  const std::string fixture = ReadFixture("SMITH.APP");
  std::size_t head_end = 0;
  for (int line = 0; line < 4; ++line) head_end = fixture.find("\r\n", head_end) + 2;
  const std::map<std::string, std::string> expected = {
      {"SMITH.APP", build.file_head + fixture.substr(head_end)}};
  EXPECT_EQ(directory_.Entries(), expected);

  ASSERT_TRUE(Press(Named("Left Enter")));
  const std::optional<ExitStatus> status =
      run_.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_EQ(Shown(screen(), 10, 18, build.thanks.size()), build.thanks);
  EXPECT_EQ(Shown(screen(), 15, 18, build.send_back.size()), build.send_back);
  EXPECT_EQ(Shown(screen(), 19, 18, build.credit.size()), build.credit);
  std::string send_line = build.send_line;
  send_line.resize(80, ' ');
  EXPECT_EQ(Shown(screen(), 20, 1, 80), send_line);
  EXPECT_EQ(screen().CursorRow(), build.send_line.empty() ? 20 : 21) << "where the prompt goes";
  ExpectTokensAsTheBuildHasThem();
}

// The print-out goes to the printer as UTF-8 text, in a job named after the network: what the
// text filter of a real queue prints right. The screen and the file stay code page 437.
TEST_P(NetworkBuildTest, ThePrintOutIsTheEchoListAsUtf8NamedAfterTheNetwork) {
  const Build& build = GetParam();
  ASSERT_TRUE(Press({}));
  run_.Send(TerminalBytes("Right Down Enter"));
  ASSERT_TRUE(run_.WaitFor([](const VtermScreen& screen) {
    return Shown(screen, 10, 29, 26) == "Press any key to continue.";
  })) << "no notice after the print-out";
  ASSERT_TRUE(WaitFor([&] { return printers_.AllJobsEnded(); })) << "the job did not end";

  std::string lines;
  for (const network::EchoListEntry& entry : profile_.echo_list) {
    lines += screen::cp437::ToUtf8(network::PrintOutLine(entry)) + "\r\n";
  }
  EXPECT_NE(lines.find(build.print_line), std::string::npos);
  const auto printed = printers_.PrintedJobs();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed.begin()->second,
            (CupsServer::PrintedJob{build.print_title, "text/plain;charset=utf-8", lines}));
}

INSTANTIATE_TEST_SUITE_P(DefaultAndExampleNetwork, NetworkBuildTest, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& test_info) {
                           return std::string(test_info.param.name);
                         });

}  // namespace
}  // namespace kelvor::test_support
