#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/end_checks.h"
#include "e2e/terminal_types.h"
#include "e2e/xterm_keys.h"
#include "support/emulation.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"

// The program in a window that is resized under it.
namespace kelvor::test_support {
namespace {

TEST(WindowSizeOnTerminalTest, TooSmallShowsANoticeAndTheScreenComesBackWhole) {
  ProgramOnTerminal run;
  const ScenarioOutcome start = RunScenario({});
  ASSERT_TRUE(run.ShowsModel(start.screen, 0));

  run.Resize(20, 60);
  EXPECT_TRUE(run.WaitFor([](const VtermScreen& shown) {
    return ShownText(shown).find("80") != std::string::npos;
  })) << "no notice naming the size needed:\n"
      << ShownText(run.screen());

  run.Resize(25, 80);
  EXPECT_TRUE(run.ShowsModel(start.screen, 0));
}

// What a resize costs: the bytes from the start screen to the screen after Right, with the
// resizes between. A resize that leaves the size as it was sends nothing; a burst of resizes
// is one repaint at most.
struct Resizes {
  const char* name;
  std::function<void(ProgramOnTerminal&)> resize;
};

std::size_t BytesToTheDropDown(const Resizes& resizes, std::size_t& start_bytes) {
  ProgramOnTerminal run;
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  start_bytes = run.session().bytes_received();
  resizes.resize(run);
  run.Send(TerminalBytes("Right"));
  const ScenarioOutcome moved = RunScenario(PcKeys("Right"));
  EXPECT_TRUE(run.ShowsModelAndCursor(moved.screen, moved.beeps)) << resizes.name;
  return run.session().bytes_received() - start_bytes;
}

// The program waits for a burst of resizes to settle: it has read the window's size and
// sleeps on its wake-up pipe alone for a few tens of milliseconds (its other waits watch the
// keyboard too, or are longer).
bool WaitsForTheBurstToSettle(const PtySession& session) {
  constexpr std::chrono::milliseconds kLongestSettleWait{50};
  const std::optional<PollWait> wait = session.Polling();
  return wait && wait->fds.size() == 1 && wait->timeout && *wait->timeout <= kLongestSettleWait;
}

TEST(WindowSizeOnTerminalTest, ResizesThatChangeNothingSendNothingAndABurstIsOneRepaint) {
  if (const std::string why = NotUnderEmulator(
          "what /proc/PID/syscall shows of the program is the emulator's own host system call");
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::size_t start_bytes = 0;
  const std::size_t quiet = BytesToTheDropDown({"none", [](ProgramOnTerminal&) {}}, start_bytes);
  std::size_t ignored = 0;
  const std::size_t same_size = BytesToTheDropDown({"100 SIGWINCH at the same size",
                                                    [](ProgramOnTerminal& run) {
                                                      for (int i = 0; i < 100; ++i)
                                                        run.session().Signal(SIGWINCH);
                                                    }},
                                                   ignored);
  EXPECT_EQ(same_size, quiet);
  // The burst goes on once the program has seen the first new size: were it all over before
  // the program first looked, the window would be as it was, and nothing to repaint. A burst is
  // one only while no pause between two resizes reaches the program's settle time and the whole
  // burst stays within its limit in all (a second), which a loaded machine can stretch; such a
  // try proves nothing and is made again.
  constexpr std::chrono::milliseconds kLongestPause{35};
  constexpr std::chrono::milliseconds kLongestBurst{800};
  constexpr int kTries = 5;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    std::chrono::steady_clock::duration longest_pause{};
    std::chrono::steady_clock::duration whole_burst{};
    const std::size_t burst =
        BytesToTheDropDown({"50 resizes back and forth",
                            [&](ProgramOnTerminal& run) {
                              const auto first = std::chrono::steady_clock::now();
                              auto last = first;
                              const auto resize = [&](int rows, int columns) {
                                const auto now = std::chrono::steady_clock::now();
                                longest_pause = std::max(longest_pause, now - last);
                                last = now;
                                run.Resize(rows, columns);
                              };
                              run.Resize(30, 100);
                              ASSERT_TRUE(run.session().WaitUntil(
                                  [&] { return WaitsForTheBurstToSettle(run.session()); },
                                  ProgramOnTerminal::kWaitBound))
                                  << "the program does not wait for the burst to settle";
                              resize(25, 80);
                              for (int i = 1; i < 25; ++i) {
                                resize(30, 100);
                                resize(25, 80);
                              }
                              whole_burst = std::chrono::steady_clock::now() - first;
                            }},
                           ignored);
    if (longest_pause >= kLongestPause || whole_burst >= kLongestBurst) continue;
    EXPECT_LT(burst, quiet + 2 * start_bytes) << "more than one repaint";
    EXPECT_GT(burst, quiet) << "no repaint after the window changed";
    return;
  }
  GTEST_SKIP() << "in " << kTries << " tries the machine never sent 50 resizes within "
               << kLongestBurst.count() << " ms without a pause of " << kLongestPause.count()
               << " ms between two";
}

struct WindowSize {
  int rows, columns;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
  *out << size.rows << "x" << size.columns;
}

const char kNotice[] = "The window is too small: KELVOR needs 80 columns and 24 rows.";

std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The notice alone on a cleared window, in the terminal's own colours: what is needed, what
// the window has, and the way out, the second sentence on a row of its own; wrapped between
// words, so the rows joined by blanks give the sentences word for word.
bool ShowsOnlyTheNotice(const VtermScreen& shown) {
  const std::string second = "This one has " + std::to_string(shown.columns()) + " columns and " +
                             std::to_string(shown.rows()) + " rows. Ctrl-C quits.";
  std::string joined;
  bool second_starts_a_row = false;
  bool text_ended = false;
  for (int row = 1; row <= shown.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= shown.columns(); ++column) line += shown.TextAt(row, column);
    line = Trimmed(line);
    if (line.empty()) {
      text_ended = true;
      continue;
    }
    if (text_ended) return false;  // text after an empty row
    second_starts_a_row = second_starts_a_row || line.rfind("This one has ", 0) == 0;
    joined += (joined.empty() ? "" : " ") + line;
  }
  if (joined != std::string(kNotice) + " " + second || !second_starts_a_row) return false;
  for (int row = 1; row <= shown.rows(); ++row) {
    for (int column = 1; column <= shown.columns(); ++column) {
      const TerminalCell cell = shown.CellAt(row, column);
      if (cell.foreground != -1 || cell.background != -1 || cell.bold || cell.blink) return false;
    }
  }
  return true;
}

class TooSmallNoticeTest : public ::testing::TestWithParam<std::tuple<WindowSize, TerminalType>> {};

// Keys typed under the notice do nothing: once the window is large again the screen is as it
// was and the next key acts on it. Enter after Right would open the echo list; Esc then a
// letter would be Alt and the letter, which beeps.
TEST_P(TooSmallNoticeTest, KeysUnderTheNoticeDoNothing) {
  const auto& [size, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  ProgramOnTerminal run(setup.Options(), terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));

  run.Resize(size.rows, size.columns);
  ASSERT_TRUE(run.WaitFor(ShowsOnlyTheNotice)) << ShownText(run.screen());
  run.Send(TerminalBytes("Right Enter"));
  run.Send(TerminalBytes("Esc"));
  run.Send("a");

  run.Resize(25, 80);
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario({}).screen, 0));
  run.Send(TerminalBytes("Right"));
  const ScenarioOutcome moved = RunScenario(PcKeys("Right"));
  EXPECT_TRUE(run.ShowsModelAndCursor(moved.screen, moved.beeps));
}

// A lone Esc typed just before the window became too small is Esc once its time runs out, as
// anywhere else, not the start of an Alt key with what is typed under the notice: in a field
// of the form it clears what was typed.
TEST_P(TooSmallNoticeTest, EscBeforeTheNoticeTimesOutAsEverywhere) {
  const auto& [size, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  ProgramOnTerminal run(setup.Options(), terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  std::vector<std::string> keys = PcKeys("Enter");
  for (const char* key : {"J", "o", "h", "n"}) keys.emplace_back(key);
  run.Send(TerminalBytes("Enter") + "John");
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(keys).screen, 0));

  run.Send(TerminalBytes("Esc"));
  run.Resize(size.rows, size.columns);
  ASSERT_TRUE(run.WaitFor(ShowsOnlyTheNotice)) << ShownText(run.screen());
  run.Send("a");
  run.Resize(25, 80);
  keys.push_back(PcKeys("Esc").front());
  const ScenarioOutcome cleared = RunScenario(keys);
  EXPECT_TRUE(run.ShowsModelAndCursor(cleared.screen, cleared.beeps));
}

// Ctrl-C is the way out of the notice. From a field
// of the form, so the cursor has a shape of the program's to give back.
TEST_P(TooSmallNoticeTest, CtrlCEndsWithTheTerminalRestored) {
  const auto& [size, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  ProgramOnTerminal run(setup.Options(), terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.Send(TerminalBytes("Enter"));
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(PcKeys("Enter")).screen, 0));
  ASSERT_NE(LastCursorShapeSequence(run.session().output()), "");
  run.Resize(size.rows, size.columns);
  ASSERT_TRUE(run.WaitFor(ShowsOnlyTheNotice)) << ShownText(run.screen());
  run.Send(TerminalBytes("Right") + "\x03");

  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGINT})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
  EXPECT_TRUE(run.screen().CursorVisible());
  ExpectDefaultCursorShapeLeft(run.session().output());
}

INSTANTIATE_TEST_SUITE_P(
    TooSmall, TooSmallNoticeTest,
    ::testing::Combine(::testing::Values(WindowSize{24, 79}, WindowSize{23, 80}, WindowSize{20, 40},
                                         WindowSize{12, 20}),
                       ::testing::ValuesIn(TerminalTypes())),
    [](const auto& test_info) {
      const WindowSize size = std::get<0>(test_info.param);
      return std::to_string(size.rows) + "x" + std::to_string(size.columns) + "_" +
             std::get<1>(test_info.param).name;
    });

}  // namespace
}  // namespace kelvor::test_support
