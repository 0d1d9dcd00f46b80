#pragma once

#include <chrono>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <termios.h>

#include "support/program_on_terminal.h"
#include "support/scenario.h"

// What the end-to-end tests check of the terminal while the program runs on it, and when it
// ends.
namespace kelvor::test_support {

// The terminal in raw mode, as the program keeps it while it runs.
inline void ExpectRawModes(const std::optional<termios>& modes) {
  ASSERT_TRUE(modes.has_value()) << "the terminal's modes cannot be read";
  EXPECT_EQ(modes->c_lflag & (ICANON | ECHO | ISIG), 0u) << "the terminal is not in raw mode";
}

// Started, drawn, and the terminal in raw mode: a restore that did nothing would be seen.
inline void ExpectRunningRaw(ProgramOnTerminal& run) {
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  ExpectRawModes(run.session().CurrentModes());
}

// The terminal's modes after the end are the ones it had before the program started.
inline void ExpectSameModes(const termios& before, const std::optional<termios>& after) {
  ASSERT_TRUE(after.has_value()) << "the terminal's modes cannot be read";
  EXPECT_EQ(before.c_iflag, after->c_iflag);
  EXPECT_EQ(before.c_oflag, after->c_oflag);
  EXPECT_EQ(before.c_lflag, after->c_lflag);
  EXPECT_EQ(before.c_cflag, after->c_cflag);
  EXPECT_EQ(0, std::memcmp(before.c_cc, after->c_cc, sizeof before.c_cc))
      << "control characters differ";
}

// The cursor's shape as the output leaves it: the last shape sequence in it (DECSCUSR
// "CSI n SP q", or the Linux console's "CSI ? n c"), "" if it has none.
inline std::string LastCursorShapeSequence(const std::string& output) {
  static const std::regex kShape(R"(\x1b\[[0-9]* q|\x1b\[\?[0-9]+c)");
  std::string last;
  for (auto match = std::sregex_iterator(output.begin(), output.end(), kShape);
       match != std::sregex_iterator(); ++match) {
    last = match->str();
  }
  return last;
}

// The terminal's cursor in its own shape after the end: the program set none, or gave the
// default back last.
inline void ExpectDefaultCursorShapeLeft(const std::string& output) {
  const std::string last = LastCursorShapeSequence(output);
  EXPECT_TRUE(last.empty() || last == "\x1b[0 q" || last == "\x1b[?0c")
      << "the cursor keeps the shape of ESC" << last.substr(1);
}

// Answers "Hit any key to return to system" and waits for the end. The program drops the keys
// typed before that prompt is ready (after a short pause of its own), so the key is typed
// again until the program takes it. Not once it has: a key that came after the terminal's
// modes were given back would be echoed onto the closing screen.
inline std::optional<ExitStatus> AnswerKeyPrompt(ProgramOnTerminal& run,
                                                 const std::string& key_bytes) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + ProgramOnTerminal::kWaitBound;
  PtySession& session = run.session();
  auto still_raw = [&] {
    const std::optional<termios> modes = session.CurrentModes();
    return modes && (modes->c_lflag & ICANON) == 0;
  };
  while (Clock::now() < deadline && still_raw()) {
    const std::size_t before = session.bytes_received();
    run.Send(key_bytes);
    if (auto status = session.WaitForExit(std::chrono::milliseconds(100))) return status;
    if (session.bytes_received() != before) break;  // taken: the program is ending
  }
  return session.WaitForExit(ProgramOnTerminal::kWaitBound);
}

}  // namespace kelvor::test_support
