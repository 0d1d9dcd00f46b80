#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "online/online_service.h"
#include "support/applicant_values.h"
#include "support/busy_cpus.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// The last thing a session shows reaches the caller before the session ends, however busy the
// machine: telnetd closes the connection once the program has ended, whether or not it has
// passed on the program's last bytes.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

constexpr int kCallers = 10;  // for each way of typing, in turn and at once
constexpr auto kKeyBound = 10s;
constexpr auto kEndBound = 20s;

enum class Typing { kOneByOne, kBurst };

// One caller applying under a last name of their own, so that each closing screen is known.
struct Caller {
  Caller(const OnlineService& service, int number, Typing how)
      : name("Caller" + std::string(1, static_cast<char>('A' + number))),
        typing(how),
        keys(Form(WithLastName(kSmithValues, name)) + TypedKeys::Text("Y") +
             TypedKeys::Named("Right Right Enter")),
        key_bytes(keys.BytesOfEach(WireCharset::kUtf8)),
        terminal(std::make_unique<ProgramOnTerminal>(service.Caller())) {}

  // Types what is due: the whole application at once, or the next key once the last one's
  // effect has come back (every key of these changes the screen).
  void TypeWhatIsDue() {
    if (next == key_bytes.size()) return;
    if (typing == Typing::kBurst) {
      terminal->Send(keys.Bytes(WireCharset::kUtf8));
      next = key_bytes.size();
      return;
    }
    if (next > 0 && terminal->session().bytes_received() == received_at_last_key) return;
    received_at_last_key = terminal->session().bytes_received();
    terminal->Send(key_bytes[next++]);
  }
  bool AllTyped() const { return next == key_bytes.size(); }

  std::string name;
  Typing typing;
  TypedKeys keys;
  std::vector<std::string> key_bytes;
  std::unique_ptr<ProgramOnTerminal> terminal;
  std::size_t next = 0;
  std::size_t received_at_last_key = 0;
};

// The closing screen as far as the model's cursor: below it the client says the connection
// has closed.
std::string ClosingScreenDifference(Caller& caller) {
  const TempDirectory intake;
  const screen::Screen model = RunOnlineScenario(caller.keys.PcKeys(), intake.path()).run.screen;
  return ShownScreenDiff(caller.terminal->screen(), model, model.Row() - 1);
}

// Types for every caller at once, each as it types, until all have typed everything.
void TypeAll(std::vector<Caller>& callers) {
  const auto deadline = std::chrono::steady_clock::now() + kKeyBound * kCallers;
  for (;;) {
    bool all_typed = true;
    std::vector<pollfd> outputs;
    for (Caller& caller : callers) {
      caller.terminal->session().ReadAvailable();
      caller.TypeWhatIsDue();
      all_typed = all_typed && caller.AllTyped();
      outputs.push_back({caller.terminal->session().output_descriptor(), POLLIN, 0});
    }
    if (all_typed) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a caller's keys had no effect";
    poll(outputs.data(), outputs.size(), 100);
  }
}

// Each caller's session ends with the closing screen on the caller's terminal; says which did
// not.
void ExpectClosingScreens(std::vector<Caller>& callers) {
  for (Caller& caller : callers) {
    ASSERT_TRUE(caller.terminal->session().WaitForExit(kEndBound).has_value())
        << caller.name << ": the client goes on";
    EXPECT_EQ(ClosingScreenDifference(caller), "") << caller.name;
  }
}

struct Round {
  const char* name;
  bool at_once;
};

void PrintTo(const Round& round, std::ostream* out) {
  *out << round.name;
}

class TelnetLastScreenTest : public ::testing::TestWithParam<Round> {};

// kCallers type key by key and kCallers in one burst, the machine's every CPU kept busy:
// every one of them sees the closing screen.
TEST_P(TelnetLastScreenTest, EveryCallerSeesTheClosingScreen) {
  const TempDirectory intake;
  OnlineService service(Transport::kTelnet, intake.path());
  const BusyCpus busy;
  std::vector<Caller> callers;
  int number = 0;
  const auto start_caller = [&](Typing typing) {
    callers.emplace_back(service, number++, typing);
    ASSERT_TRUE(callers.back().terminal->ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound))
        << service.Log();
  };
  for (const Typing typing : {Typing::kOneByOne, Typing::kBurst}) {
    for (int n = 0; n < kCallers; ++n) {
      start_caller(typing);
      if (HasFatalFailure()) return;
      if (GetParam().at_once) continue;
      std::vector<Caller> one;
      one.push_back(std::move(callers.back()));
      callers.pop_back();
      TypeAll(one);
      ExpectClosingScreens(one);
    }
  }
  if (GetParam().at_once) {
    TypeAll(callers);
    ExpectClosingScreens(callers);
  }
}

INSTANTIATE_TEST_SUITE_P(InTurnAndAtOnce, TelnetLastScreenTest,
                         ::testing::Values(Round{"InTurn", false}, Round{"AtOnce", true}),
                         [](const ::testing::TestParamInfo<Round>& round) {
                           return std::string(round.param.name);
                         });

// A terminal type the program cannot draw on is refused with one line, before any screen:
// every caller reads it.
TEST(TelnetRefusalTest, EveryRefusedCallerReadsWhy) {
  const TempDirectory intake;
  OnlineService service(Transport::kTelnet, intake.path());
  const BusyCpus busy;
  std::vector<std::unique_ptr<ProgramOnTerminal>> callers;
  callers.reserve(kCallers);
  for (int n = 0; n < kCallers; ++n) {
    callers.push_back(std::make_unique<ProgramOnTerminal>(service.Caller("vt52")));
  }
  for (std::size_t n = 0; n < callers.size(); ++n) {
    ASSERT_TRUE(callers[n]->session().WaitForExit(kEndBound).has_value()) << service.Log();
    EXPECT_NE(ShownText(callers[n]->screen())
                  .find("this terminal (TERM=vt52) does not read the ANSI sequences"),
              std::string::npos)
        << "caller " << n << ":\n"
        << ShownText(callers[n]->screen());
  }
}

}  // namespace
}  // namespace kelvor::test_support
