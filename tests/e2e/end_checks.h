#pragma once

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <termios.h>

#include "support/program_on_terminal.h"

// What the end-to-end tests check when the program ends on its terminal.
namespace kelvor::test_support {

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
