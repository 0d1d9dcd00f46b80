#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "screen/screen.h"
#include "support/emulation.h"
#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace kelvor::test_support {

// How glyphs travel from the program to the terminal: UTF-8, or one code page 437 byte each
// (a terminal set to that code page, in a code page 437 locale).
enum class WireCharset { kUtf8, kCp437 };

// Whether the emulated terminal answers the questions a program sends it.
enum class TerminalAnswers { kAnswered, kSilent };

// The built program on a pseudo-terminal, everything it writes shown on an emulated
// terminal of the same size.
class ProgramOnTerminal {
 public:
  // Longer under the emulator, where a sanitizer build runs several times slower.
  static constexpr std::chrono::milliseconds kWaitBound{5000 * kEmulatorSlowdown};

  // The emulated terminal answers what the program asks of it (the cursor position), as a
  // real one does, unless answers is kSilent.
  explicit ProgramOnTerminal(PtyOptions options = {}, Brights brights = Brights::kPalette,
                             WireCharset charset = WireCharset::kUtf8,
                             TerminalAnswers answers = TerminalAnswers::kAnswered);

  // Bytes as the terminal sends them for keys.
  void Send(std::string_view bytes) { session_.SendKeys(bytes); }
  // The window resized, as a terminal emulator does it: its own screen first, then the pty.
  void Resize(int rows, int columns);

  // Reads the program's output until the condition holds on the emulated screen.
  bool WaitFor(const std::function<bool(const VtermScreen&)>& condition,
               std::chrono::milliseconds timeout = kWaitBound);
  // Waits until the emulated screen agrees with the model in every cell and `bells` bells
  // have come; on failure says which cells differ and how many bells came.
  ::testing::AssertionResult ShowsModel(const screen::Screen& model, int bells,
                                        std::chrono::milliseconds timeout = kWaitBound);
  // The same, and the terminal's cursor as the model has it: shown or hidden, and where it
  // stands when shown.
  ::testing::AssertionResult ShowsModelAndCursor(const screen::Screen& model, int bells,
                                                 std::chrono::milliseconds timeout = kWaitBound);

  PtySession& session() { return session_; }
  const VtermScreen& screen() const { return screen_; }
  VtermScreen& screen() { return screen_; }

 private:
  ::testing::AssertionResult Shows(const screen::Screen& model, int bells, bool with_cursor,
                                   std::chrono::milliseconds timeout);
  // "" when the terminal's cursor is as the model's, else how they differ.
  std::string CursorDifference(const screen::Screen& model) const;

  Brights brights_;
  VtermScreen screen_;  // before session_: the session feeds it from the start
  PtySession session_;
};

}  // namespace kelvor::test_support
