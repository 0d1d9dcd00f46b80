// Callers at once through the package's telnet service (systemd-socket-activate and
// inetutils' telnetd on 127.0.0.1, as the shipped units start them), each a real telnet
// client on a pseudo-terminal of its own, shown on libvterm. Arguments: CALLERS (200).
//
// Every caller types an application of its own (one in ten named Smith, the others each
// another last name), a key at a time as a quick typist does: the next key once the screen
// shows the last one's effect, and not sooner than kTypingInterval after it. Measured:
//
// - key-to-echo: from writing a key to the caller's terminal until the caller's screen
//   shows what the program presents after it (for a typed letter: the letter in its field
//   and the cursor after it; for any other key: the whole screen as the program's model has
//   it); the median and the 95th percentile, for one caller alone and for CALLERS at once;
// - the peak memory of a session while all CALLERS sit at the confirmation at once: the
//   program's and its telnetd's peak resident memory (VmHWM), the medians and the largest;
// - the files: after every caller has confirmed and left, the intake folder holds one file
//   per caller, each byte for byte the file the program writes for what that caller typed;
// - one caller who confirms 10,000 times in a session (the fields left empty): the folder
//   then holds the one file, the session's own, and the time the loop took.
//
// The whole run is bounded; a caller whose screen does not show a key's effect within
// kKeyBound ends the run with status 2.

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "goal_rows.h"
#include "network/network_profile.h"
#include "support/process_tree.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/telnet_server.h"
#include "support/temp_directory.h"
#include "support/vterm_screen.h"
#include "xterm_key_bytes.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kelvor::screen::Screen;
using kelvor::test_support::PtySession;
using kelvor::test_support::VtermScreen;

constexpr int kDefaultCallers = 200;
constexpr int kSmithEvery = 10;
constexpr std::chrono::milliseconds kTypingInterval = 100ms;
constexpr std::chrono::milliseconds kKeyBound = 30s;
constexpr std::chrono::milliseconds kEndBound = 60s;
constexpr const char* kTelnetd = "/usr/sbin/telnetd";
constexpr int kLoopConfirmations = 10000;
// Goals: a key's effect within a tenth of a second (the 95th percentile) with every caller
// typing at once; a session (the program and its telnetd) in 8 MB.
constexpr double kEchoGoalMilliseconds = 100.0;
constexpr long kSessionMemoryGoalKilobytes = 8192;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(2);
}

// What caller number `n` types: twelve values, the alias left empty.
std::vector<std::string> ApplicantValues(int n) {
  std::string last_name = "Smith";
  if (n % kSmithEvery != 0) {
    // Letters, as names are: aa, ab, ... after "Mc".
    last_name =
        std::string("Mc") + static_cast<char>('a' + n / 26 % 26) + static_cast<char>('a' + n % 26);
  }
  const std::string number = std::to_string(n);
  return {"Caller" + number,
          last_name,
          number + " Load Lane",
          "Testville",
          "TX",
          "Board " + number,
          "555-0" + number,
          "555-9" + number,
          "33600",
          "Mystic",
          "",
          "Maximus"};
}

std::vector<std::string> FormKeys(const std::vector<std::string>& values) {
  std::vector<std::string> keys = {kelvor::console::keys::kEnter};
  for (const std::string& value : values) {
    for (const char c : value) keys.emplace_back(1, c);
    keys.emplace_back(kelvor::console::keys::kEnter);
  }
  return keys;
}

// The file an online session writes for these keys, from an in-process run into a folder of
// its own.
std::string ExpectedFile(const std::vector<std::string>& keys) {
  const kelvor::test_support::TempDirectory folder;
  kelvor::test_support::RunOnlineScenario(keys, folder.path(), std::chrono::minutes(15),
                                          kelvor::network::BuiltInProfile());
  const auto entries = folder.Entries();
  if (entries.size() != 1) Fail("the in-process run did not write one file");
  return entries.begin()->second;
}

long StatusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at =
      static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
  return values[at];
}

bool IsTypedLetter(const std::string& pc_key) {
  return pc_key.size() == 1 && static_cast<unsigned char>(pc_key[0]) >= 0x20;
}

// One caller: a telnet client on a pty, its screen, the keys it types and the screens the
// program presents after each (from an in-process run with the same keys).
struct Caller {
  Caller(const kelvor::test_support::TelnetServer& server, int number)
      : values(ApplicantValues(number)) {
    const std::vector<std::string> form = FormKeys(values);
    std::vector<std::string> with_confirmation = form;
    with_confirmation.emplace_back("Y");
    expected_file = ExpectedFile(with_confirmation);
    models =
        kelvor::test_support::RunScenario(form, kelvor::network::BuiltInProfile()).screens_at_waits;
    keys = form;
    session = std::make_unique<PtySession>(server.Caller(),
                                           [this](std::string_view bytes) { shown.Feed(bytes); });
    // The terminal answers what the program asks of it (the cursor position), as a real one.
    shown.AnswerTo([this](std::string_view bytes) { session->SendKeys(bytes); });
  }

  // Whether the screen shows the effect of the keys sent so far.
  bool ShowsLastKey() const {
    const Screen& model = models.at(next);
    if (next > 0 && IsTypedLetter(keys[next - 1]) && model.CursorVisible()) {
      // A typed letter: the letter left of the cursor, the cursor where the model has it.
      return shown.CursorRow() == model.Row() && shown.CursorColumn() == model.Column() &&
             shown.TextAt(model.Row(), model.Column() - 1) == keys[next - 1];
    }
    return kelvor::test_support::ShownScreenDiff(shown, model, kelvor::screen::kRows).empty();
  }

  std::vector<std::string> values;
  std::string expected_file;
  std::vector<Screen> models;  // models[k]: after k keys
  std::vector<std::string> keys;
  std::size_t next = 0;  // the next key to send; keys[next - 1] was the last
  Clock::time_point sent_at{};
  bool waiting = true;       // for the screen to show the last key's effect (or the start)
  bool fresh_output = true;  // output came since the screen was last looked at
  VtermScreen shown{kelvor::screen::kRows, kelvor::screen::kColumns};
  std::unique_ptr<PtySession> session;
};

// Waits on every caller's output at once; each caller's next key goes once its screen shows
// the last one and the typing interval has passed. Returns when every caller has sent all
// its keys and its screen shows the last one's effect. Latencies of each key in ms.
// One caller's turn: the key it waits for seen (its latency noted), or the next key sent
// once it is due (the earliest of those not yet due in next_send). False once it has typed
// every key and seen the last.
bool TakeTurn(Caller& caller, Clock::time_point now, std::vector<double>& latencies,
              std::optional<Clock::time_point>& next_send) {
  if (caller.waiting && caller.fresh_output && caller.ShowsLastKey()) {
    caller.waiting = false;
    if (caller.next > 0) {
      latencies.push_back(std::chrono::duration<double, std::milli>(now - caller.sent_at).count());
    }
  }
  caller.fresh_output = false;
  if (caller.waiting) {
    if (now - caller.sent_at > kKeyBound && caller.next > 0) {
      Fail("a caller's screen did not show key " + std::to_string(caller.next) + ":\n" +
           kelvor::test_support::ShownScreenDiff(caller.shown, caller.models.at(caller.next),
                                                 kelvor::screen::kRows));
    }
    return true;
  }
  if (caller.next == caller.keys.size()) return false;
  const Clock::time_point due = caller.sent_at + kTypingInterval;
  if (due <= now) {
    caller.session->SendKeys(kelvor::bench::XtermBytes(caller.keys[caller.next]));
    caller.sent_at = Clock::now();
    ++caller.next;
    caller.waiting = true;
  } else if (!next_send || due < *next_send) {
    next_send = due;
  }
  return true;
}

// Reads what the callers' sessions show until the next key is due (a tenth of a second when
// none is).
void ReadOutput(std::vector<std::unique_ptr<Caller>>& callers,
                std::optional<Clock::time_point> next_send) {
  std::vector<pollfd> fds;
  fds.reserve(callers.size());
  for (auto& caller : callers) fds.push_back({caller->session->output_descriptor(), POLLIN, 0});
  int timeout = 100;
  if (next_send) {
    // The count's own type: long long where long has 32 bits.
    timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        0,
        std::chrono::duration_cast<std::chrono::milliseconds>(*next_send - Clock::now()).count()));
  }
  poll(fds.data(), fds.size(), timeout);
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents != 0) {
      callers[i]->session->ReadAvailable();
      callers[i]->fresh_output = true;
    }
  }
}

void TypeAll(std::vector<std::unique_ptr<Caller>>& callers, std::vector<double>& latencies) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> next_send;
    bool all_done = true;
    for (auto& caller : callers) {
      if (TakeTurn(*caller, now, latencies, next_send)) all_done = false;
    }
    if (all_done) return;
    if (Clock::now() - start > kEndBound * 10) Fail("the callers did not finish typing in time");
    ReadOutput(callers, next_send);
  }
}

struct SessionMemory {
  std::vector<double> program_kilobytes;
  std::vector<double> telnetd_kilobytes;
};

SessionMemory SampleMemory(kelvor::test_support::TelnetServer& server, std::size_t sessions) {
  const pid_t activator = server.pid();
  SessionMemory memory;
  for (const pid_t pid : kelvor::test_support::DescendantsRunning(activator, KELVOR_BINARY)) {
    memory.program_kilobytes.push_back(static_cast<double>(StatusKilobytes(pid, "VmHWM")));
  }
  for (const pid_t pid : kelvor::test_support::DescendantsRunning(activator, kTelnetd)) {
    memory.telnetd_kilobytes.push_back(static_cast<double>(StatusKilobytes(pid, "VmHWM")));
  }
  if (memory.program_kilobytes.size() != sessions || memory.telnetd_kilobytes.size() != sessions) {
    Fail("expected " + std::to_string(sessions) + " sessions at once, found " +
         std::to_string(memory.program_kilobytes.size()) + " programs and " +
         std::to_string(memory.telnetd_kilobytes.size()) + " telnetd");
  }
  return memory;
}

// Confirms and leaves: Y, then Right Right Enter at the main screen; waits for every caller's
// client to end with its connection.
void ConfirmAndLeave(std::vector<std::unique_ptr<Caller>>& callers) {
  for (auto& caller : callers) caller->session->SendKeys("Y\x1b[C\x1b[C\r");
  const Clock::time_point deadline = Clock::now() + kEndBound;
  for (auto& caller : callers) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!caller->session->WaitForExit(std::max(left, 1ms))) Fail("a caller's session did not end");
  }
}

struct RunFigures {
  std::vector<double> latencies;
  SessionMemory memory;
  bool files_as_typed = false;
  std::string files_note;
};

RunFigures Run(int count) {
  const kelvor::test_support::TempDirectory intake;
  kelvor::test_support::TelnetServer::Options options;
  options.intake = intake.path();
  kelvor::test_support::TelnetServer server(options);
  std::vector<std::unique_ptr<Caller>> callers;
  for (int n = 1; n <= count; ++n) callers.push_back(std::make_unique<Caller>(server, n));
  RunFigures figures;
  TypeAll(callers, figures.latencies);
  figures.memory = SampleMemory(server, callers.size());
  ConfirmAndLeave(callers);

  std::multiset<std::string> expected;
  for (const auto& caller : callers) expected.insert(caller->expected_file);
  std::multiset<std::string> found;
  for (const auto& [name, bytes] : intake.Entries()) found.insert(bytes);
  std::size_t matching = 0;
  for (const std::string& file : expected) matching += found.count(file) > 0 ? 1 : 0;
  figures.files_as_typed = found == expected;
  figures.files_note = std::to_string(found.size()) + " files for " + std::to_string(count) +
                       " callers, " + std::to_string(matching) + " byte for byte as typed";
  return figures;
}

struct LoopFigures {
  double seconds = 0;
  std::size_t files = 0;
  bool as_typed = false;
};

// One caller confirms `count` times in one session (the fields left empty each time), then
// leaves: the intake folder holds the one file, the session's own.
LoopFigures ConfirmInALoop(int count) {
  const kelvor::test_support::TempDirectory intake;
  kelvor::test_support::TelnetServer::Options options;
  options.intake = intake.path();
  kelvor::test_support::TelnetServer server(options);
  VtermScreen shown(kelvor::screen::kRows, kelvor::screen::kColumns);
  PtySession session(server.Caller(), [&](std::string_view bytes) { shown.Feed(bytes); });
  shown.AnswerTo([&](std::string_view bytes) { session.SendKeys(bytes); });
  const Screen start =
      kelvor::test_support::RunScenario({}, kelvor::network::BuiltInProfile()).screen;
  if (!session.ReadUntil(
          [&] {
            return kelvor::test_support::ShownScreenDiff(shown, start, kelvor::screen::kRows)
                .empty();
          },
          kKeyBound)) {
    Fail("the looping caller's session did not start");
  }
  std::vector<std::string> once(13, kelvor::console::keys::kEnter);
  once.emplace_back("y");
  std::string loop;
  for (int i = 0; i < count; ++i) {
    for (const std::string& key : once) loop += kelvor::bench::XtermBytes(key);
  }
  const Clock::time_point began = Clock::now();
  session.SendKeys(loop + "\x1b[C\x1b[C\r");
  if (!session.WaitForExit(kEndBound * 10)) Fail("the looping caller's session did not end");
  LoopFigures figures;
  figures.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const auto entries = intake.Entries();
  figures.files = entries.size();
  figures.as_typed = entries.size() == 1 && entries.begin()->second == ExpectedFile(once);
  return figures;
}

std::string Milliseconds(double value) {
  return kelvor::bench::Fixed(value, 1) + " ms";
}

}  // namespace

int main(int argc, char** argv) {
  const int callers = argc > 1 ? std::atoi(argv[1]) : kDefaultCallers;
  if (callers < 1) Fail("usage: kelvor_online_load [CALLERS]");
  // Three descriptors a caller here (the pty's two sides, the client's pidfd).
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  const RunFigures alone = Run(1);
  const RunFigures loaded = Run(callers);
  const LoopFigures loop = ConfirmInALoop(kLoopConfirmations);

  const double alone_median = Percentile(alone.latencies, 0.5);
  const double alone_p95 = Percentile(alone.latencies, 0.95);
  const double median = Percentile(loaded.latencies, 0.5);
  const double p95 = Percentile(loaded.latencies, 0.95);
  const double program = Percentile(loaded.memory.program_kilobytes, 0.5);
  const double telnetd = Percentile(loaded.memory.telnetd_kilobytes, 0.5);
  const double program_max = Percentile(loaded.memory.program_kilobytes, 1.0);
  const double telnetd_max = Percentile(loaded.memory.telnetd_kilobytes, 1.0);
  const double session_max = program_max + telnetd_max;
  const std::string at = std::to_string(callers) + " telnet callers at once";

  std::printf("key to echo, one caller: median %s, 95th percentile %s over %zu keys\n",
              Milliseconds(alone_median).c_str(), Milliseconds(alone_p95).c_str(),
              alone.latencies.size());
  std::printf("key to echo, %s: median %s, 95th percentile %s over %zu keys\n", at.c_str(),
              Milliseconds(median).c_str(), Milliseconds(p95).c_str(), loaded.latencies.size());
  std::printf(
      "peak memory of a session, %s (VmHWM, median / largest): program %.0f / %.0f kB, "
      "telnetd %.0f / %.0f kB\n",
      at.c_str(), program, program_max, telnetd, telnetd_max);
  rusage own{};
  getrusage(RUSAGE_SELF, &own);
  std::printf(
      "this measurement's own CPU time (the callers' side): %lld.%03lld s user, %lld.%03lld s "
      "system\n",
      // long long: the times' fields are 64-bit on 32-bit machines too (_TIME_BITS=64).
      static_cast<long long>(own.ru_utime.tv_sec),
      static_cast<long long>(own.ru_utime.tv_usec / 1000),
      static_cast<long long>(own.ru_stime.tv_sec),
      static_cast<long long>(own.ru_stime.tv_usec / 1000));
  std::printf("intake folder: %s (one caller alone: %s)\n", loaded.files_note.c_str(),
              alone.files_note.c_str());

  kelvor::bench::RecordGoal(
      "key to echo, " + at,
      "median " + Milliseconds(median) + ", 95th percentile " + Milliseconds(p95),
      "one caller: median " + Milliseconds(alone_median) + ", 95th percentile " +
          Milliseconds(alone_p95),
      "95th percentile under " + Milliseconds(kEchoGoalMilliseconds), p95 < kEchoGoalMilliseconds);
  kelvor::bench::RecordGoal(
      "peak memory of a session, " + at,
      "program " + kelvor::bench::Fixed(program, 0) + " kB, telnetd " +
          kelvor::bench::Fixed(telnetd, 0) + " kB (medians)",
      "largest: program " + kelvor::bench::Fixed(program_max, 0) + " kB, telnetd " +
          kelvor::bench::Fixed(telnetd_max, 0) + " kB",
      "at most " + std::to_string(kSessionMemoryGoalKilobytes) + " kB together",
      session_max <= static_cast<double>(kSessionMemoryGoalKilobytes));
  kelvor::bench::RecordGoal("applications, " + at, loaded.files_note, "-",
                            "every caller's file, none lost or replaced",
                            loaded.files_as_typed && alone.files_as_typed);
  std::printf(
      "%d confirmations by one caller: %.1f s (%.2f ms each), %zu file(s) in the "
      "intake folder\n",
      kLoopConfirmations, loop.seconds, loop.seconds * 1000 / kLoopConfirmations, loop.files);
  kelvor::bench::RecordGoal(
      std::to_string(kLoopConfirmations) + " confirmations by one telnet caller",
      std::to_string(loop.files) + " file(s) in the intake folder, " +
          kelvor::bench::Fixed(loop.seconds, 1) + " s",
      kelvor::bench::Fixed(loop.seconds * 1000 / kLoopConfirmations, 2) + " ms a confirmation",
      "one file, the caller's own", loop.as_typed);
  return 0;
}
