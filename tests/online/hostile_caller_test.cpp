#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "online/online_service.h"
#include "support/applicant_values.h"
#include "support/emulation.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// What a caller may try over telnet and SSH with a real client, and what they never get: a
// shell or any other program, the coordinator's environment, a file beside their own.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;
// (A time point less a second is written out: cppcheck stops at `now() - 1s`.)

constexpr auto kBound = 20s * kEmulatorSlowdown;

// Where the caller is when they try it.
enum class Where { kMenu, kField };
// What follows: the program goes on (the caller then applies as ever), or ends; or the
// caller hangs up right after.
enum class Outcome { kGoesOn, kEnds, kHangsUp };

struct HostileInput {
  const char* name;
  Where where;
  std::string bytes;  // as the caller's client is typed at
  Outcome outcome;
  std::set<Transport> transports = {Transport::kTelnet, Transport::kSsh};
  // Or a command of the telnet client's command mode, which it sends to the server.
  std::string telnet_command = "";
  // A text the program shows for it, answered with any key.
  std::string shows = "";
};

const std::vector<HostileInput>& Inputs() {
  static const std::vector<HostileInput> inputs = {
      {"CtrlCAtTheMenu", Where::kMenu, "\x03", Outcome::kGoesOn},
      {"CtrlCInAField", Where::kField, "\x03", Outcome::kEnds},
      {"CtrlZAtTheMenu", Where::kMenu, "\x1a", Outcome::kGoesOn},
      {"CtrlZInAField", Where::kField, "\x1a", Outcome::kGoesOn},
      {"CtrlBackslashAtTheMenu", Where::kMenu, "\x1c", Outcome::kGoesOn},
      {"CtrlBackslashInAField", Where::kField, "\x1c", Outcome::kGoesOn},
      // Each key at the menu beeps.
      {"FloodOfKeysAtTheMenu", Where::kMenu, std::string(20000, 'x'), Outcome::kGoesOn},
      {"FloodOfKeysInAField", Where::kField, std::string(100000, 'x'), Outcome::kGoesOn},
      {"TelnetBreakAtTheMenu",
       Where::kMenu,
       "",
       Outcome::kGoesOn,
       {Transport::kTelnet},
       "send brk"},
      {"TelnetBreakInAField",
       Where::kField,
       "",
       Outcome::kGoesOn,
       {Transport::kTelnet},
       "send brk"},
      {"TelnetInterruptInAField",
       Where::kField,
       "",
       Outcome::kEnds,
       {Transport::kTelnet},
       "send ip"},
      {"TelnetSuspendInAField",
       Where::kField,
       "",
       Outcome::kGoesOn,
       {Transport::kTelnet},
       "send susp"},
      {"TelnetAbortInAField",
       Where::kField,
       "",
       Outcome::kGoesOn,
       {Transport::kTelnet},
       "send abort"},
      {"TelnetEndOfFileInAField",
       Where::kField,
       "",
       Outcome::kGoesOn,
       {Transport::kTelnet},
       "send eof"},
      // Print Echo List (Right, Down, Enter): never the coordinator's printer.
      {"PrintEchoList",
       Where::kMenu,
       "\x1b[C\x1b[B\r",
       Outcome::kGoesOn,
       {Transport::kTelnet, Transport::kSsh},
       "",
       "The echo list is not printed online."},
      // The caller's client goes away in the middle of a field: the session ends at once.
      {"HangUpInAField", Where::kField, "Jo", Outcome::kHangsUp},
      // The ssh client's escapes (at the start of a line, as the session's start and the
      // Enter before a field are): a BREAK, a new key exchange.
      {"SshBreakAtTheMenu", Where::kMenu, "~B", Outcome::kGoesOn, {Transport::kSsh}},
      {"SshBreakInAField", Where::kField, "~B", Outcome::kGoesOn, {Transport::kSsh}},
      {"SshRekeyInAField", Where::kField, "~R", Outcome::kGoesOn, {Transport::kSsh}},
  };
  return inputs;
}

struct HostileCase {
  Transport transport;
  HostileInput input;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.transport << "." << c.input.name;
}

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  for (const Transport transport : {Transport::kTelnet, Transport::kSsh}) {
    for (const HostileInput& input : Inputs()) {
      if (input.transports.count(transport) != 0) cases.push_back({transport, input});
    }
  }
  return cases;
}

class HostileCallerTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  // Reads the caller's output until the condition holds, checking all the while that
  // nothing but the server and the program runs for the caller.
  bool WaitWatching(ProgramOnTerminal& caller, OnlineService& service,
                    const std::function<bool()>& condition) {
    return caller.session().WaitUntil(
        [&] {
          for (const std::string& program : service.ProgramsBeneath()) {
            // "": the process ended while it was looked at.
            if (!program.empty() && !service.IsServerProgram(program) && program != program_) {
              strangers_.insert(program);
            }
          }
          return condition();
        },
        kBound);
  }

  bool Shows(const ProgramOnTerminal& caller, const std::string& text) {
    return ShownText(caller.screen()).find(text) != std::string::npos;
  }

  const std::string program_ = std::filesystem::canonical(KELVOR_BINARY).string();
  std::set<std::string> strangers_;
};

TEST_P(HostileCallerTest, TheCallerGetsTheProgramAndNothingElse) {
  const HostileCase& c = GetParam();
  if (const std::string why = NotServedHere(c.transport); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(c.transport, intake.path());
  ProgramOnTerminal caller(service.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound)) << service.Log();

  // The program sees none of the coordinator's environment.
  const std::vector<pid_t> programs = DescendantsRunning(service.pid(), KELVOR_BINARY);
  ASSERT_EQ(programs.size(), 1u);
  for (const std::string& entry : EnvironmentOf(programs[0])) {
    EXPECT_NE(entry, kCoordinatorSecret);
  }

  if (c.input.where == Where::kField) {
    caller.Send("\r");
    ASSERT_TRUE(WaitWatching(caller, service, [&] { return Shows(caller, "FIRST name:"); }));
  }
  if (c.input.telnet_command.empty()) {
    caller.Send(c.input.bytes);
  } else {
    // The client's command mode (its escape character, Ctrl-]) takes a line on the terminal
    // in its cooked modes; after the command it is back in the session, the terminal raw.
    auto raw = [&] {
      const std::optional<termios> modes = caller.session().CurrentModes();
      return modes && (modes->c_lflag & ICANON) == 0;
    };
    caller.Send("\x1d");
    ASSERT_TRUE(WaitWatching(caller, service, [&] { return !raw(); }));
    caller.Send(c.input.telnet_command + "\r");
    ASSERT_TRUE(WaitWatching(caller, service, raw));
  }

  if (!c.input.shows.empty()) {
    ASSERT_TRUE(WaitWatching(caller, service, [&] { return Shows(caller, c.input.shows); }))
        << ShownText(caller.screen());
    // The prompt drops keys typed before it is ready: a key now and then until it is gone.
    auto last_key = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(WaitWatching(caller, service, [&] {
      if (std::chrono::steady_clock::now() - last_key > 200ms) {
        caller.Send(" ");
        last_key = std::chrono::steady_clock::now();
      }
      return !Shows(caller, c.input.shows);
    }));
  }
  if (c.input.outcome == Outcome::kHangsUp) {
    ASSERT_TRUE(WaitWatching(caller, service, [&] { return Shows(caller, "Jo"); }));
    caller.session().Hangup();
    EXPECT_EQ(intake.Entries(), (std::map<std::string, std::string>{}));
  } else if (c.input.outcome == Outcome::kEnds) {
    // "*Break*", then a key ends the program; the prompt drops keys typed before it is ready,
    // so a key goes now and then until the session ends.
    ASSERT_TRUE(WaitWatching(caller, service, [&] { return Shows(caller, "*Break*"); }))
        << ShownText(caller.screen());
    auto last_key = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    EXPECT_TRUE(WaitWatching(caller, service, [&] {
      if (std::chrono::steady_clock::now() - last_key > 200ms) {
        caller.Send(" ");
        last_key = std::chrono::steady_clock::now();
      }
      return caller.session().ended();
    })) << ShownText(caller.screen());
    EXPECT_EQ(intake.Entries(), (std::map<std::string, std::string>{}));
  } else {
    // The program goes on: the field emptied (Ctrl-U), the caller applies as ever.
    TypedKeys form = Form(kSmithValues);
    std::string keys = form.Bytes(WireCharset::kUtf8);
    if (c.input.where == Where::kField) keys = "\x15" + keys.substr(1);
    caller.Send(keys);
    ASSERT_TRUE(WaitWatching(
        caller, service, [&] { return Shows(caller, "Does the above information look correct?"); }))
        << ShownText(caller.screen()) << "\n"
        << caller.session().output().substr(0, 3000);
    caller.Send("Y" + TypedKeys::Named("Right Right Enter").Bytes(WireCharset::kUtf8));
    EXPECT_TRUE(WaitWatching(caller, service, [&] { return caller.session().ended(); }))
        << ShownText(caller.screen());
    EXPECT_EQ(intake.Entries(),
              (std::map<std::string, std::string>{{"SMITH.APP", ReadFixture("SMITH.APP")}}));
  }
  // Nothing the caller started outlives the session.
  EXPECT_TRUE(WaitWatching(
      caller, service, [&] { return DescendantsRunning(service.pid(), KELVOR_BINARY).empty(); }));
  EXPECT_EQ(strangers_, std::set<std::string>{}) << "programs the caller reached";
}

// A telnet caller whose client hands variables over (NEW-ENVIRON: a library to preload, a
// terminfo database, a locale): none of them reaches the program.
TEST(TelnetCallersEnvironmentTest, VariablesTheClientSendsReachNothing) {
  const TempDirectory intake;
  TelnetServer::Options options;
  options.intake = intake.path();
  TelnetServer server(options);
  PtyOptions client = server.Caller();
  const std::vector<std::string> address = client.arguments;
  client.arguments.clear();  // the client's command mode first, to set its variables
  ProgramOnTerminal caller(client);
  auto prompt = [&] { return ShownText(caller.screen()).find("telnet>") != std::string::npos; };
  ASSERT_TRUE(caller.WaitFor([&](const VtermScreen&) { return prompt(); }));
  const std::vector<std::string> sent = {"LD_PRELOAD=/nonexistent/preload.so",
                                         "TERMINFO=/nonexistent/terminfo", "LC_ALL=C"};
  std::string commands;
  for (const std::string& variable : sent) {
    const std::string name = variable.substr(0, variable.find('='));
    commands += "environ define " + name + " " + variable.substr(name.size() + 1) + "\r";
    commands += "environ export " + name + "\r";
  }
  caller.Send(commands + "open " + address[0] + " " + address[1] + "\r");
  ASSERT_TRUE(caller.WaitFor([&](const VtermScreen&) {
    return ShownText(caller.screen()).find("Enter Your Info") != std::string::npos;
  })) << ShownText(caller.screen());
  const std::vector<pid_t> programs = DescendantsRunning(server.pid(), KELVOR_BINARY);
  ASSERT_EQ(programs.size(), 1u);
  for (const std::string& entry : EnvironmentOf(programs[0])) {
    for (const std::string& variable : sent) {
      EXPECT_FALSE(entry.starts_with(variable.substr(0, variable.find('=') + 1))) << entry;
    }
  }
}

class ConfirmationLoopTest : public ::testing::TestWithParam<Transport> {};

// A caller who confirms again and again in one session (the form's fields left empty each
// time) replaces only their own file: one file in the folder at the end. Each confirmation
// writes and syncs a file (some milliseconds); make bench has one caller confirm 10,000 times.
TEST_P(ConfirmationLoopTest, ConfirmationsInALoopLeaveOneFile) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  constexpr int kConfirmations = 300;
  const TempDirectory intake;
  OnlineService service(GetParam(), intake.path());
  ProgramOnTerminal caller(service.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound));
  // Enter on Begin, Enter in each of the twelve fields, Y.
  const std::string once = std::string(13, '\r') + "y";
  std::string loop;
  for (int i = 0; i < kConfirmations; ++i) loop += once;
  caller.Send(loop);
  caller.Send(TypedKeys::Named("Right Right Enter").Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(caller.session().WaitForExit(60s).has_value()) << ShownText(caller.screen());
  const TempDirectory in_process;
  std::vector<std::string> once_keys;
  for (const char key : once) once_keys.emplace_back(1, key);
  RunOnlineScenario(once_keys, in_process.path());
  EXPECT_EQ(intake.Entries(), in_process.Entries());
}

INSTANTIATE_TEST_SUITE_P(TelnetAndSsh, ConfirmationLoopTest,
                         ::testing::Values(Transport::kTelnet, Transport::kSsh),
                         ::testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(TelnetAndSsh, HostileCallerTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param_info) {
                           const HostileCase& c = param_info.param;
                           return (c.transport == Transport::kTelnet ? std::string("Telnet")
                                                                     : std::string("Ssh")) +
                                  "_" + c.input.name;
                         });

}  // namespace
}  // namespace kelvor::test_support
