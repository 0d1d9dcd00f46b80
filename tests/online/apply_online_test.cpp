#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/form/receipt_code.h"
#include "online/online_service.h"
#include "support/applicant_values.h"
#include "support/private_syslog.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// A caller applies with a real client through the package's configuration for each
// transport: the screens are the program's, the application arrives in the intake folder and
// nowhere else, and the caller is told its name.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

// What an online session leaves after these keys: its last screen and the intake folder, as
// the program does it in-process.
struct OnlineRun {
  screen::Screen screen;
  std::map<std::string, std::string> intake;
};

OnlineRun InProcess(const std::vector<std::string>& keys) {
  const TempDirectory intake;
  OnlineRun run;
  run.screen = RunOnlineScenario(keys, intake.path()).run.screen;
  run.intake = intake.Entries();
  return run;
}

// The names in a folder: the server's own, whose log grows as callers come.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [name, content] : Entries(folder)) names.insert(name);
  return names;
}

// The exit screen as far as the model's cursor: below it the client says the connection has
// closed once the program has ended.
bool ShowsExitScreen(const ProgramOnTerminal& caller, const screen::Screen& model) {
  return ShownScreenDiff(caller.screen(), model, model.Row() - 1).empty();
}

class ApplyOnlineTest : public ::testing::TestWithParam<Transport> {};

TEST_P(ApplyOnlineTest, ACallerApplies) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(GetParam(), intake.path());
  const std::set<std::string> server_folder = NamesIn(service.folder());
  ProgramOnTerminal caller(service.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound)) << service.Log();
  const TypedKeys form = Form(kSmithValues);
  caller.Send(form.Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(caller.ShowsModel(RunScenario(form.PcKeys()).screen, 0));
  const TypedKeys keys = form + TypedKeys::Text("Y") + TypedKeys::Named("Right Right Enter");
  caller.Send(
      (TypedKeys::Text("Y") + TypedKeys::Named("Right Right Enter")).Bytes(WireCharset::kUtf8));
  const OnlineRun expected = InProcess(keys.PcKeys());
  EXPECT_TRUE(caller.WaitFor([&](const VtermScreen&) {
    return ShowsExitScreen(caller, expected.screen);
  })) << ShownScreenDiff(caller.screen(), expected.screen, expected.screen.Row() - 1);
  EXPECT_TRUE(caller.session().WaitForExit(10s).has_value())
      << "the caller's client goes on after the program ended";
  EXPECT_EQ(intake.Entries(),
            (std::map<std::string, std::string>{{"SMITH.APP", ReadFixture("SMITH.APP")}}));
  EXPECT_EQ(NamesIn(service.folder()), server_folder) << "a file beside the intake folder";
}

// Two callers named Smith at once: each keeps a file of their own, and is told its receipt,
// not a name that would tell of the other.
TEST_P(ApplyOnlineTest, TwoSmithsAtOnceEachKeepTheirOwn) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(GetParam(), intake.path());
  std::vector<std::string> jane = kSmithValues;
  jane[0] = "Jane";
  ProgramOnTerminal john_caller(service.Caller());
  ProgramOnTerminal jane_caller(service.Caller());
  ASSERT_TRUE(john_caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound));
  ASSERT_TRUE(jane_caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound));
  john_caller.Send(Form(kSmithValues).Bytes(WireCharset::kUtf8));
  jane_caller.Send(Form(jane).Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(john_caller.ShowsModel(RunScenario(Form(kSmithValues).PcKeys()).screen, 0));
  ASSERT_TRUE(jane_caller.ShowsModel(RunScenario(Form(jane).PcKeys()).screen, 0));
  const std::string confirm_and_leave =
      (TypedKeys::Text("Y") + TypedKeys::Named("Right Right Enter")).Bytes(WireCharset::kUtf8);
  john_caller.Send(confirm_and_leave);
  ASSERT_TRUE(john_caller.session().WaitForExit(10s).has_value());
  jane_caller.Send(confirm_and_leave);
  ASSERT_TRUE(jane_caller.session().WaitForExit(10s).has_value());

  const std::map<std::string, std::string> files = intake.Entries();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("SMITH.APP"), ReadFixture("SMITH.APP"));
  ASSERT_EQ(files.count("SMITH-2.APP"), 1u) << "the second Smith's file";
  EXPECT_TRUE(files.at("SMITH-2.APP").starts_with("<YOURNET> Application for Jane Smith\r\n"));
  const std::string shown = ShownText(jane_caller.screen());
  EXPECT_NE(shown.find("its receipt code is " + form::ReceiptCode(files.at("SMITH-2.APP"))),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("SMITH"), std::string::npos) << shown;
}

// An intake folder that takes no application, as the shipped configuration runs the program
// with its default bounds: the caller sees only the plain notice (over SSH the program's
// standard error would reach them too), and the coordinator's log says which folder and why.
TEST_P(ApplyOnlineTest, AFolderThatTakesNoApplicationIsPlainToTheCallerAndLogged) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = PrivateSyslog::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory parent;
  struct Case {
    const char* what;
    std::string folder;
    int applications;  // .APP files in it beforehand
    std::string logged;
  };
  const Case cases[] = {
      {"not there", parent.path() + "/missing", 0,
       "cannot take applications into " + parent.path() + "/missing: No such file or directory"},
      {"at the default most", parent.path(), 1000,
       "the intake folder " + parent.path() +
           " holds 1000 applications, the most it takes (--max-applications 1000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n = 0; n < c.applications; ++n) {
      std::ofstream(c.folder + "/A" + std::to_string(n) + ".APP") << "x";
    }
    PrivateSyslog log;
    OnlineService service(GetParam(), c.folder, &log);
    ProgramOnTerminal caller(service.Caller());
    const screen::Screen notice = RunOnlineScenario({}, parent.path() + "/missing").run.screen;
    EXPECT_TRUE(caller.WaitFor([&](const VtermScreen&) { return ShowsExitScreen(caller, notice); },
                               kFirstScreenBound))
        << ShownScreenDiff(caller.screen(), notice, notice.Row() - 1) << service.Log();
    EXPECT_EQ(ShownText(caller.screen()).find(parent.path()), std::string::npos);
    EXPECT_NE(log.WaitForMessage(c.logged), "") << service.Log();
    EXPECT_TRUE(caller.session().WaitForExit(10s).has_value());
  }
}

// A client that gives no window size (0x0) gets the PC's 80 x 25 screen.
TEST_P(ApplyOnlineTest, AWindowOfNoSizeIsAPcScreen) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(GetParam(), intake.path());
  PtyOptions options = service.Caller();
  options.size_untold = true;
  ProgramOnTerminal caller(options);
  EXPECT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound));
}

INSTANTIATE_TEST_SUITE_P(TelnetAndSsh, ApplyOnlineTest,
                         ::testing::Values(Transport::kTelnet, Transport::kSsh),
                         ::testing::PrintToStringParamName());

struct TermCase {
  Transport transport;
  const char* term;
};

void PrintTo(const TermCase& c, std::ostream* out) {
  *out << c.transport << " TERM=" << c.term;
}

class CallersTermTest : public ::testing::TestWithParam<TermCase> {};

// Whatever terminal type the caller's client hands over through the server (BBS clients'
// own, made-up ones, a path), the program draws its screen and takes the arrow keys.
TEST_P(CallersTermTest, TheScreenIsDrawnAndTheKeysWork) {
  const TermCase& c = GetParam();
  if (const std::string why = NotServedHere(c.transport); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(c.transport, intake.path());
  // xterm's entry is known: its bright colours go out as 90-97; the rest get the ANSI set's bold.
  const Brights brights = std::string_view(c.term) == "xterm" ? Brights::kPalette : Brights::kBold;
  ProgramOnTerminal caller(service.Caller(c.term), brights);
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound)) << service.Log();
  const TypedKeys keys = TypedKeys::Named("Right Down");
  caller.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(caller.ShowsModel(RunScenario(keys.PcKeys()).screen, 0));
}

std::vector<TermCase> TermCases() {
  std::vector<TermCase> cases;
  for (const Transport transport : {Transport::kTelnet, Transport::kSsh}) {
    for (const char* term :
         {"ansi-bbs", "syncterm", "ANSI", "vt100", "xterm", "../../../etc/passwd"}) {
      cases.push_back({transport, term});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ClientsTerms, CallersTermTest, ::testing::ValuesIn(TermCases()),
                         [](const ::testing::TestParamInfo<TermCase>& param_info) {
                           std::string name = param_info.param.transport == Transport::kTelnet
                                                  ? "Telnet_"
                                                  : "Ssh_";
                           for (const char c : std::string(param_info.param.term)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

struct NameCase {
  Transport transport;
  const char* last_name;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.transport << " last name " << c.last_name;
}

class CallersNameTest : public ::testing::TestWithParam<NameCase> {};

// A last name that names another place (a path up and out, an absolute path, a hidden
// file's name): the file stays in the intake folder, under the name the program gives it.
TEST_P(CallersNameTest, TheFileStaysInTheIntakeFolder) {
  const NameCase& c = GetParam();
  if (const std::string why = NotServedHere(c.transport); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(c.transport, intake.path());
  const std::set<std::string> server_folder = NamesIn(service.folder());
  ProgramOnTerminal caller(service.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound));
  const TypedKeys keys = Form(WithLastName(kSmithValues, c.last_name)) + TypedKeys::Text("Y") +
                         TypedKeys::Named("Right Right Enter");
  caller.Send(keys.Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(caller.session().WaitForExit(10s).has_value());
  EXPECT_EQ(intake.Entries(), InProcess(keys.PcKeys()).intake);
  EXPECT_EQ(NamesIn(service.folder()), server_folder);
}

std::vector<NameCase> NameCases() {
  std::vector<NameCase> cases;
  for (const Transport transport : {Transport::kTelnet, Transport::kSsh}) {
    for (const char* name : {"../../../tmp/x", "/etc/passwd", ".profile"}) {
      cases.push_back({transport, name});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, CallersNameTest, ::testing::ValuesIn(NameCases()),
                         [](const ::testing::TestParamInfo<NameCase>& param_info) {
                           std::string name = param_info.param.transport == Transport::kTelnet
                                                  ? "Telnet_"
                                                  : "Ssh_";
                           for (const char c : std::string(param_info.param.last_name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kelvor::test_support
