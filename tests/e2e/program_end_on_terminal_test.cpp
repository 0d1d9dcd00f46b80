#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/emulation.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/temp_directory.h"

// How the built program ends on a real terminal and what it leaves behind.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

constexpr auto kEndBound = 5s;

class ExitKeysTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExitKeysTest, EndWithStatusZeroAndGiveTheTerminalBack) {
  ProgramOnTerminal run;
  ExpectRunningRaw(run);
  run.Send(TerminalBytes(GetParam()));
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);

  const ScenarioOutcome model = RunScenario(PcKeys(GetParam()));
  ASSERT_TRUE(model.ended);
  EXPECT_TRUE(run.ShowsModel(model.screen, model.beeps)) << "the last screen stays";
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) { return shown.CursorVisible(); }))
      << "the cursor is still hidden";
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
}

// Enter on the Exit item of the first drop-down, and on the Exit title.
INSTANTIATE_TEST_SUITE_P(ExitItemAndTitle, ExitKeysTest,
                         ::testing::Values("Down Enter", "Left Enter"),
                         [](const ::testing::TestParamInfo<std::string>& test_info) {
                           return test_info.param == "Down Enter" ? "ExitItem" : "ExitTitle";
                         });

// How a signal ends the program: it says by its status, or (a crash of its own code) the
// signal takes its course once the terminal is given back, as a sanitizer's report may.
enum class SignalEnd { kStatus, kCrash };

struct AbruptEnd {
  std::string name;
  std::function<void(PtySession&)> cause;
  int signal_number;
  SignalEnd end = SignalEnd::kStatus;
  bool terminal_stays = true;  // it survives, so its modes and cursor can be read after
};

void PrintTo(const AbruptEnd& c, std::ostream* out) {
  *out << c.name;
}

// A signal sent to the program, named as kill(1) names it.
AbruptEnd Sent(int signal_number, SignalEnd end = SignalEnd::kStatus) {
  const char* name = sigabbrev_np(signal_number);
  std::string label = name != nullptr             ? std::string("Sig") + name
                      : signal_number == SIGRTMIN ? "SigRtMin"
                                                  : "SigRtMax";
  return {label, [signal_number](PtySession& s) { s.Signal(signal_number); }, signal_number, end};
}

// Every signal whose default action ends the process, the real-time ones by the ends of their
// range, and the crashes; and the terminal hanging up.
std::vector<AbruptEnd> AbruptEnds() {
  std::vector<AbruptEnd> ends = {
      {"Hangup", [](PtySession& s) { s.Hangup(); }, SIGHUP, SignalEnd::kStatus, false}};
  for (const int signal_number :
       {SIGHUP, SIGQUIT, SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGVTALRM, SIGPROF,
        SIGXCPU, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX}) {
    ends.push_back(Sent(signal_number));
  }
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    ends.push_back(Sent(signal_number, SignalEnd::kCrash));
  }
  return ends;
}

class AbruptEndTest : public ::testing::TestWithParam<AbruptEnd> {};

// In a field of the form, where the cursor is shown in a shape of the program's.
TEST_P(AbruptEndTest, GivesTheTerminalBackAndSaysWhichSignal) {
  const AbruptEnd& c = GetParam();
  if (c.signal_number == SIGRTMAX) {
    if (const std::string why = NotUnderEmulator("the emulator keeps the last real-time signal "
                                                 "for itself: the program never gets it");
        !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  ProgramOnTerminal run;
  ExpectRunningRaw(run);
  run.Send(TerminalBytes("Enter"));
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(PcKeys("Enter")).screen, 0));
  ASSERT_EQ(run.screen().CursorShape(), TerminalCursorShape::kUnderline);

  c.cause(run.session());
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  if (c.end == SignalEnd::kStatus) {
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + c.signal_number}))
        << Describe(*status);
  } else {
    const bool killed_by_it = !status->exited && status->signal == c.signal_number;
    const bool sanitizer_report = status->exited && status->code != 0;
    EXPECT_TRUE(killed_by_it || sanitizer_report) << Describe(*status);
  }

  if (!c.terminal_stays) return;
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) { return shown.CursorVisible(); }))
      << "the cursor is still hidden";
  EXPECT_EQ(run.screen().CursorShape(), TerminalCursorShape::kBlock)
      << "the cursor keeps its shape";
  ExpectDefaultCursorShapeLeft(run.session().output());
}

INSTANTIATE_TEST_SUITE_P(InAField, AbruptEndTest, ::testing::ValuesIn(AbruptEnds()),
                         [](const ::testing::TestParamInfo<AbruptEnd>& test_info) {
                           return test_info.param.name;
                         });

// Started without the standard input a terminal program expects, or on a terminal it cannot
// drive.
struct StartCase {
  const char* name;
  StandardInput standard_input;
  const char* term;
  const char* keys;  // typed once the first screen shows; "" when the program ends by itself
  int status;
  const char* says;                     // its last line, "" for none
  Brights brights = Brights::kPalette;  // how the terminal's entry has bright colours drawn
  const char* binary = KELVOR_BINARY;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class StartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTest, EndsAsItShouldWithTheTerminalBack) {
  const StartCase& c = GetParam();
  if (c.standard_input == StandardInput::kClosed) {
    if (const std::string why = NotUnderEmulator(
            "binfmt_misc's O flag opens the program's file for the emulator at the lowest free "
            "descriptor: the program starts with a standard input");
        !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  PtyOptions options;
  options.standard_input = c.standard_input;
  options.term = c.term;
  options.binary = c.binary;
  ProgramOnTerminal run(options, c.brights);
  if (*c.keys != '\0') {
    ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
    run.Send(TerminalBytes(c.keys));
  }
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = c.status})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  const std::string& output = run.session().output();
  if (*c.says != '\0') {
    const std::string says = c.says;
    EXPECT_EQ(output.substr(output.rfind(says.substr(0, says.find(':') + 1))), says + "\r\n");
  }
  if (std::string(c.term) == "dumb" || std::string(c.term) == "vt52") {
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "escape sequences on a refused terminal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    StreamsAndTerminals, StartTest,
    ::testing::Values(
        StartCase{"EndOfRedirectedInput", StandardInput::kDevNull, "xterm-256color", "", 1,
                  "kelvor: end of input"},
        // The line names the program as it was called, here a network's build.
        StartCase{"EndOfRedirectedInputOfANetworksBuild", StandardInput::kDevNull, "xterm-256color",
                  "", 1, "kelvor_example: end of input", Brights::kPalette, KELVOR_EXAMPLE_BINARY},
        // The keys come from the terminal the screen is on.
        StartCase{"StandardInputClosed", StandardInput::kClosed, "xterm-256color", "Left Enter", 0,
                  ""},
        StartCase{"NoCursorAddressing", StandardInput::kTerminal, "dumb", "", 1,
                  "kelvor: this terminal (TERM=dumb) cannot move its cursor, which this program "
                  "needs"},
        // A terminal that moves its cursor, but not the ANSI way (ESC Y, ESC K).
        StartCase{"NotAnsi", StandardInput::kTerminal, "vt52", "", 1,
                  "kelvor: this terminal (TERM=vt52) does not read the ANSI sequences this "
                  "program draws with"},
        // ANSI without colours: it starts, and the colours it ignores go out as SGR.
        StartCase{"AnsiWithoutColours", StandardInput::kTerminal, "vt100", "Left Enter", 0, "",
                  Brights::kBold}),
    [](const ::testing::TestParamInfo<StartCase>& test_info) {
      return std::string(test_info.param.name);
    });

// The signals of writes that cannot be done: the write fails instead and the program goes on.
TEST(IgnoredSignalTest, BrokenPipeAndFileSizeLimitLeaveTheProgramRunning) {
  ProgramOnTerminal run;
  ExpectRunningRaw(run);
  run.Send(TerminalBytes("Enter"));
  ASSERT_TRUE(run.ShowsModel(RunScenario(PcKeys("Enter")).screen, 0));
  run.session().Signal(SIGPIPE);
  run.session().Signal(SIGXFSZ);
  run.Send("Jo");
  std::vector<std::string> keys = PcKeys("Enter");
  keys.insert(keys.end(), {"J", "o"});
  EXPECT_TRUE(run.ShowsModelAndCursor(RunScenario(keys).screen, 0)) << "the keys are not taken";
  EXPECT_FALSE(run.session().WaitForExit(std::chrono::milliseconds(0)).has_value());
}

// A CUPS server's socket that takes a connection and its request, and never answers.
class StalledServer {
 public:
  StalledServer() : path_(directory_.path() + "/stalled.sock") {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0) {
      throw std::runtime_error("cannot listen at " + path_ + ": " + std::strerror(errno));
    }
  }
  ~StalledServer() {
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
  }
  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;

  const std::string& path() const { return path_; }

  // Takes the connection and reads until the request's header has come: the client waits for
  // an answer from then on. Whether that happened within the bound.
  bool AwaitRequest(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto left = [&] {
      return static_cast<int>(std::max<std::chrono::steady_clock::rep>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                   std::chrono::steady_clock::now())
                 .count()));
    };
    pollfd listening{listener_, POLLIN, 0};
    if (::poll(&listening, 1, left()) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string received;
    while (client_ >= 0 && received.find("\r\n\r\n") == std::string::npos) {
      pollfd reading{client_, POLLIN, 0};
      if (::poll(&reading, 1, left()) != 1) return false;
      char buffer[4096];
      const ssize_t count = ::read(client_, buffer, sizeof buffer);
      if (count <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(count));
    }
    return client_ >= 0;
  }

 private:
  TempDirectory directory_;
  std::string path_;
  int listener_ = -1;
  int client_ = -1;
};

// libcups waits for the server in a poll of its own that goes on through signals; the signal
// ends it all the same, and the error of a printer that does not answer (24) is never shown.
TEST(PrinterWaitTest, SigTermWhileTheServerDoesNotAnswerEndsAtOnceWith143) {
  StalledServer server;
  PtyOptions options;
  options.extra_environment = {"CUPS_SERVER=" + server.path()};
  ProgramOnTerminal run(options);
  ExpectRunningRaw(run);
  run.Send(TerminalBytes("Right Down Enter"));
  ASSERT_TRUE(server.AwaitRequest(ProgramOnTerminal::kWaitBound)) << "no request came";

  run.session().Signal(SIGTERM);
  const std::optional<ExitStatus> status = run.session().WaitForExit(kEndBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.screen().CursorVisible());
  EXPECT_EQ(run.session().output().find(" 24 "), std::string::npos) << "an error was shown";
}

}  // namespace
}  // namespace kelvor::test_support
