#include "support/program_on_terminal.h"

#include <algorithm>
#include <string>

#include "support/cp437_wire.h"
#include "support/shown_screen_diff.h"

namespace kelvor::test_support {

ProgramOnTerminal::ProgramOnTerminal(PtyOptions options, Brights brights, WireCharset charset,
                                     TerminalAnswers answers)
    : brights_(brights),
      screen_(options.rows, options.columns),
      session_(std::move(options), [this, charset](std::string_view bytes) {
        if (charset == WireCharset::kCp437) {
          screen_.Feed(Cp437ToUtf8(bytes));
        } else {
          screen_.Feed(bytes);
        }
      }) {
  // The answers go back as the terminal's keys; the emulator only runs while output is read,
  // after the session is made.
  if (answers == TerminalAnswers::kAnswered) {
    screen_.AnswerTo([this](std::string_view bytes) { session_.SendKeys(bytes); });
  }
}

void ProgramOnTerminal::Resize(int rows, int columns) {
  screen_.SetSize(rows, columns);
  session_.Resize(rows, columns);
}

bool ProgramOnTerminal::WaitFor(const std::function<bool(const VtermScreen&)>& condition,
                                std::chrono::milliseconds timeout) {
  return session_.ReadUntil([&] { return condition(screen_); }, timeout);
}

::testing::AssertionResult ProgramOnTerminal::ShowsModel(const screen::Screen& model, int bells,
                                                         std::chrono::milliseconds timeout) {
  return Shows(model, bells, /*with_cursor=*/false, timeout);
}

::testing::AssertionResult ProgramOnTerminal::ShowsModelAndCursor(
    const screen::Screen& model, int bells, std::chrono::milliseconds timeout) {
  return Shows(model, bells, /*with_cursor=*/true, timeout);
}

::testing::AssertionResult ProgramOnTerminal::Shows(const screen::Screen& model, int bells,
                                                    bool with_cursor,
                                                    std::chrono::milliseconds timeout) {
  auto agrees = [&] {
    return session_.bells() >= bells &&
           ShownScreenDiff(screen_, model, screen::kRows, brights_).empty() &&
           (!with_cursor || CursorDifference(model).empty());
  };
  WaitFor([&](const VtermScreen&) { return agrees(); }, timeout);
  const std::string diff = ShownScreenDiff(screen_, model, screen::kRows, brights_);
  const std::string cursor = with_cursor ? CursorDifference(model) : "";
  if (diff.empty() && cursor.empty() && session_.bells() == bells) {
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure();
  if (session_.bells() != bells) {
    failure << "expected " << bells << " bell(s), " << session_.bells() << " came\n";
  }
  if (!cursor.empty()) failure << cursor << "\n";
  return failure << diff << "(" << session_.bytes_received() << " bytes received)";
}

std::string ProgramOnTerminal::CursorDifference(const screen::Screen& model) const {
  auto describe = [](bool visible, int row, int column) {
    return visible ? "shown at row " + std::to_string(row) + ", column " + std::to_string(column)
                   : std::string("hidden");
  };
  // A model cursor below the window stands on the window's last row.
  const int row = std::min(model.Row(), screen_.rows());
  const bool agree = model.CursorVisible() == screen_.CursorVisible() &&
                     (!model.CursorVisible() ||
                      (screen_.CursorRow() == row && screen_.CursorColumn() == model.Column()));
  if (agree) return {};
  return "cursor expected " + describe(model.CursorVisible(), row, model.Column()) + ", is " +
         describe(screen_.CursorVisible(), screen_.CursorRow(), screen_.CursorColumn());
}

}  // namespace kelvor::test_support
