#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_strings.h"
#include "e2e/end_checks.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"

// The cursor's shape under TERM=linux on a terminal that is not the Linux console.
namespace kelvor::test_support {
namespace {

// Some terminals run under the console's name but take its cursor-shape sequence for turning
// the cursor off. Through every shape the form gives the cursor (underline in a field, half
// block in insert mode, underline again) and after the end, it stays visible there.
TEST(CursorShapeOnTerminalTest, LinuxShapesKeepTheCursorVisibleOnATerminalThatIsNotTheConsole) {
  PtyOptions options;
  options.term = "linux";
  ProgramOnTerminal run(options, Brights::kBold);
  run.screen().HideCursorOnConsoleShape();
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));

  std::vector<std::string> keys = PcKeys("Enter");
  run.Send(TerminalBytes("Enter"));
  ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(keys).screen, 0)) << "a field: underline";
  for (const char* shape : {"insert mode: half block", "overwrite mode: underline"}) {
    keys.push_back(console::keys::Extended(console::keys::scan::kIns));
    run.Send("\x1b[2~");  // Ins on the Linux console
    ASSERT_TRUE(run.ShowsModelAndCursor(RunScenario(keys).screen, 0)) << shape;
  }

  run.Send("\x03");  // Ctrl-C in the field ends the program, after a key
  ASSERT_TRUE(run.WaitFor([](const VtermScreen& shown) {
    return ShownText(shown).find("Hit any key to return to system") != std::string::npos;
  })) << "no key prompt";
  const std::optional<ExitStatus> status = AnswerKeyPrompt(run, "x");
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_TRUE(run.screen().CursorVisible()) << "after the end";
  ExpectDefaultCursorShapeLeft(run.session().output());
}

}  // namespace
}  // namespace kelvor::test_support
