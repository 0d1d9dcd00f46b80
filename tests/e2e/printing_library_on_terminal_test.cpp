#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/end_checks.h"
#include "e2e/print_setting.h"
#include "e2e/xterm_keys.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// libcups on the built program's terminal: loaded only once the user prints, and a clear end
// where it cannot be loaded.
namespace kelvor::test_support {
namespace {

const char kPrintEchoList[] = "Right Down Enter";

std::string ShownRow(const VtermScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen::kColumns; ++column) text += screen.TextAt(row, column);
  return text;
}

bool MapsLibcups(const PtySession& session) {
  std::ifstream maps("/proc/" + std::to_string(session.pid()) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  EXPECT_FALSE(text.str().empty()) << "cannot read the program's memory map";
  return text.str().find("libcups.so") != std::string::npos;
}

TEST(PrintingLibraryTest, LibcupsIsLoadedOnlyWhenTheUserPrints) {
  const PrintSetting printing(PrintServer::kReady);
  PtyOptions options;
  options.extra_environment = printing.Environment();
  ProgramOnTerminal run(options);
  ASSERT_TRUE(run.ShowsModel(printing.Model({}).screen, 0));
  EXPECT_FALSE(MapsLibcups(run.session())) << "at the start";
  run.Send(TerminalBytes("Right Enter"));
  ASSERT_TRUE(run.ShowsModel(printing.Model(PcKeys("Right Enter")).screen, 0));
  EXPECT_FALSE(MapsLibcups(run.session())) << "on the echo list screen";

  const std::string then_print = std::string("z z ") + kPrintEchoList;
  run.Send(TerminalBytes(then_print));
  const ScenarioOutcome printed = printing.Model(PcKeys("Right Enter " + then_print));
  ASSERT_TRUE(run.ShowsModel(printed.screen, printed.beeps));
  EXPECT_TRUE(MapsLibcups(run.session())) << "after printing";
}

TEST(PrintingLibraryTest, LibraryThatCannotBeLoadedIsError68AndItsReasonFollowsTheEnd) {
  // A file of the library's name where the dynamic linker looks first.
  const TempDirectory libraries;
  std::ofstream(libraries.path() + "/libcups.so.2") << "not a library\n";
  const std::string reason = libraries.path() + "/libcups.so.2: file too short";
  PtyOptions options;
  options.extra_environment = {"LD_LIBRARY_PATH=" + libraries.path()};
  ProgramOnTerminal run(options);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));

  devices::CupsPrinter unloadable("Echo list", "", libraries.path() + "/libcups.so.2");
  const ScenarioOutcome model =
      RunScenarioWithPrinter(PcKeys(kPrintEchoList), unloadable, network::BuiltInProfile());
  ASSERT_TRUE(model.ended);
  EXPECT_EQ(unloadable.LibraryFailure(), reason);
  run.Send(TerminalBytes(kPrintEchoList));
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());

  // The report on the screen as the model has it, the reason on the rows below it (which
  // may scroll the screen: the line is longer than the window is wide).
  const int report_row = model.screen.Row() - 1;
  EXPECT_EQ(TextAt(model.screen, report_row).rfind("Unexpected error code  68 at  0", 0), 0u);
  EXPECT_EQ(ShownRow(run.screen(), report_row - run.screen().ScrolledRows()),
            TextAt(model.screen, report_row));
  const std::string output = run.session().output();
  EXPECT_EQ(output.substr(output.rfind("kelvor:")),
            "kelvor: error 68: the printing library libcups.so.2 (Debian package libcups2) "
            "cannot be loaded: " +
                reason + "\r\n");
}

}  // namespace
}  // namespace kelvor::test_support
