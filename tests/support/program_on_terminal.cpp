#include "support/program_on_terminal.h"

#include <string>

#include "support/shown_screen_diff.h"

namespace kelvor::testing {

ProgramOnTerminal::ProgramOnTerminal(PtyOptions options, Brights brights)
    : brights_(brights),
      screen_(options.rows, options.columns),
      session_(std::move(options), [this](std::string_view bytes) { screen_.Feed(bytes); }) {}

void ProgramOnTerminal::Resize(int rows, int columns) {
  screen_.SetSize(rows, columns);
  session_.Resize(rows, columns);
}

bool ProgramOnTerminal::WaitFor(const std::function<bool(const VtermScreen&)>& condition,
                                std::chrono::milliseconds timeout) {
  return session_.ReadUntil([&] { return condition(screen_); }, timeout);
}

::testing::AssertionResult ProgramOnTerminal::ShowsModel(const console::Screen& model, int bells,
                                                         std::chrono::milliseconds timeout) {
  auto agrees = [&] {
    return session_.bells() >= bells &&
           ShownScreenDiff(screen_, model, console::kRows, brights_).empty();
  };
  WaitFor([&](const VtermScreen&) { return agrees(); }, timeout);
  const std::string diff = ShownScreenDiff(screen_, model, console::kRows, brights_);
  if (diff.empty() && session_.bells() == bells) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (session_.bells() != bells) {
    failure << "expected " << bells << " bell(s), " << session_.bells() << " came\n";
  }
  return failure << diff << "(" << session_.bytes_received() << " bytes received)";
}

}  // namespace kelvor::testing
