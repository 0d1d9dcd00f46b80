#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/end_checks.h"
#include "e2e/print_setting.h"
#include "e2e/terminal_types.h"
#include "e2e/typed_keys.h"
#include "screen/cp437.h"
#include "support/applicant_values.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"
#include "support/terminal_output_check.h"

// Every screen of the built program on a pseudo-terminal, shown by a terminal emulator of each
// kind the program is used on, cell by cell (glyph and colour) and cursor against the screen
// model the same keys give in-process.
namespace kelvor::test_support {
namespace {

TypedKeys K(const std::string& names) {
  return TypedKeys::Named(names);
}
TypedKeys T(const std::string& utf8_text) {
  return TypedKeys::Text(screen::cp437::FromUtf8(utf8_text));
}

// Each value ended with Enter.
TypedKeys Values(const std::vector<std::string>& values) {
  TypedKeys keys;
  for (const std::string& value : values) keys = keys + T(value) + K("Enter");
  return keys;
}

// Enter on Begin, then the values.
TypedKeys FillForm(const std::vector<std::string>& values) {
  return K("Enter") + Values(values);
}

const std::vector<std::string>& kSmith = test_support::kSmithValues;
using test_support::WithLastName;

std::string Letters(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// How a run ends, if it does.
enum class Ending {
  kNone,       // still waiting for a key after the last step
  kAtOnce,     // the last step ends the program
  kKeyPrompt,  // the last step answers "Hit any key to return to system"
};

struct ScreenCase {
  const char* name;
  std::vector<TypedKeys> steps;  // after each, the terminal shows what the model shows
  PrintServer printer = PrintServer::kUnused;
  Ending ending = Ending::kNone;
  int exit_status = 0;
  // Where the shell prompt goes after the end, the first row below everything drawn (the
  // shaded background of the menu and form screens ends on row 23); 0: not checked.
  int final_cursor_row = 0;
  // The files the program leaves in its directory, when known beforehand; either way they are
  // those the in-process run leaves.
  std::optional<std::map<std::string, std::string>> files = std::nullopt;
  // A text the run shows on some step, so a setting gone wrong cannot pass unseen.
  const char* seen = "";
  // How the standard error (a file here, so the screens are the program's alone) starts.
  const char* standard_error = "";
};

bool ScreenHasText(const screen::Screen& screen, const std::string& text) {
  for (int row = 1; row <= screen::kRows; ++row) {
    if (TextAt(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<ScreenCase> ScreenCases() {
  const std::map<std::string, std::string> smith_file = {{"SMITH.APP", ReadFixture("SMITH.APP")}};
  return {
      {.name = "MainScreen", .steps = {}},
      {.name = "BeginDropDownOnExit", .steps = {K("Down")}},
      {.name = "EchosDropDown", .steps = {K("Right")}},
      {.name = "EchosDropDownOnPrint", .steps = {K("Right Down")}},
      {.name = "ExitTitle", .steps = {K("Left")}},
      {.name = "FormEmpty", .steps = {K("Enter")}},
      {.name = "FormFieldsTyped",
       .steps = {K("Enter"), T("José") + K("Enter"), T("Müller") + K("Enter"),
                 T("12 Main Street") + K("Enter") + T("Peñíscola")}},
      {.name = "FormValueOf48", .steps = {K("Enter"), T(Letters(48)) + K("Enter")}},
      // One more than 255 is refused with a bell.
      {.name = "FormValueOf255", .steps = {K("Enter"), T(Letters(255)), T("z"), K("Enter")}},
      {.name = "Confirmation", .steps = {FillForm(kSmith), K("Up")}},
      {.name = "ConfirmationRefused", .steps = {FillForm(kSmith), T("N"), T("Jones")}},
      {.name = "ConfirmationAbandoned", .steps = {FillForm(kSmith), K("Esc")}},
      {.name = "ApplicationWrittenThenExitScreen",
       .steps = {FillForm(kSmith), T("Y"), K("Left Enter")},
       .ending = Ending::kAtOnce,
       .final_cursor_row = 20,
       .files = smith_file,
       .seen = "Don't forget to send the Smith.APP file"},
      {.name = "TypedAgainThenWrittenThenExitScreen",
       .steps = {FillForm(kSmith), T("n"), Values(WithLastName(kSmith, "Jones")), T("y"),
                 K("Down Enter")},
       .ending = Ending::kAtOnce,
       .final_cursor_row = 20,
       .seen = "Don't forget to send the Jones.APP file"},
      // Letters beyond ASCII typed on each terminal reach the file and its name alike.
      {.name = "AccentedApplicationWrittenThenExitScreen",
       .steps = {K("Enter") + Values({"José", "Müller", "1 Rue", "Peñíscola"}) +
                     Values(std::vector<std::string>(8, "")),
                 T("y"), K("Left Enter")},
       .ending = Ending::kAtOnce,
       .final_cursor_row = 20,
       .seen = "Don't forget to send the Müller.APP file"},
      {.name = "AbandonedThenExitScreen",
       .steps = {FillForm(kSmith), K("Esc"), K("Left Enter")},
       .ending = Ending::kAtOnce,
       .final_cursor_row = 20,
       .files = std::map<std::string, std::string>{},
       .seen = "Don't forget to send the Smith.APP file"},
      {.name = "ExitScreenFromTheItem",
       .steps = {K("Down Enter")},
       .ending = Ending::kAtOnce,
       .final_cursor_row = 20},
      {.name = "EchoListPages", .steps = {K("Right Enter"), T("x"), T("x")}, .seen = "END OF LIST"},
      {.name = "PrinterNotice",
       .steps = {K("Right Down Enter"), T("x")},
       .printer = PrintServer::kReady,
       .seen = "Press any key to continue."},
      {.name = "PrinterOffPrompts",
       .steps = {K("Right Down Enter"), K("Enter"), K("Enter")},
       .printer = PrintServer::kPaused,
       .seen = "Please check that the printer is on, and press Enter."},
      {.name = "OutOfPaperPrompts",
       .steps = {K("Right Down Enter"), K("Enter"), K("Enter")},
       .printer = PrintServer::kOutOfPaper,
       .seen = "Please put paper in the printer and press Enter."},
      {.name = "ErrorReport",
       .steps = {K("Right Down Enter")},
       .printer = PrintServer::kMissing,
       .ending = Ending::kAtOnce,
       .exit_status = 1,
       .seen = "Unexpected error code  68 at  0",
       .standard_error = "kelvor: error 68: no print server answers at "},
      {.name = "BreakInAField",
       .steps = {K("Enter") + T("Jo"), TypedKeys::CtrlC(), T("x")},
       .ending = Ending::kKeyPrompt,
       .final_cursor_row = 24,
       .seen = "Jo*Break*"},
      {.name = "BreakAtAPrinterPrompt",
       .steps = {K("Right Down Enter"), T("x"), TypedKeys::CtrlC(), K("Enter")},
       .printer = PrintServer::kPaused,
       .ending = Ending::kKeyPrompt,
       .final_cursor_row = 24,
       .seen = "x*Break*"},
  };
}

using Param = std::tuple<ScreenCase, TerminalType>;

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class EveryScreenTest : public ::testing::TestWithParam<Param> {};

TEST_P(EveryScreenTest, ShowsWhatTheModelShows) {
  const auto& [c, terminal] = GetParam();
  const TerminalSetup setup(terminal);
  const PrintSetting printing(c.printer);
  const TempCurrentDirectory model_directory;  // where the in-process runs write their files
  const TempDirectory program_directory;
  const TempDirectory error_directory;
  PtyOptions options = setup.Options(printing.Environment());
  options.working_directory = program_directory.path();
  options.standard_error_file = error_directory.path() + "/stderr";
  ProgramOnTerminal run(options, terminal.brights, terminal.charset);
  ASSERT_TRUE(run.ShowsModelAndCursor(printing.Model({}).screen, 0)) << "at the start";

  TypedKeys typed;
  bool seen = *c.seen == '\0';
  for (std::size_t step = 0; step < c.steps.size(); ++step) {
    typed = typed + c.steps[step];
    const ScenarioOutcome model = printing.Model(typed.PcKeys());
    seen = seen || ScreenHasText(model.screen, c.seen);
    const bool last = step + 1 == c.steps.size();
    if (!last || c.ending == Ending::kNone) {
      run.Send(c.steps[step].Bytes(terminal.charset));
      ASSERT_FALSE(model.ended) << "step " << step + 1;
      ASSERT_TRUE(run.ShowsModelAndCursor(model.screen, model.beeps)) << "after step " << step + 1;
      continue;
    }

    ASSERT_TRUE(model.ended);
    ASSERT_EQ(model.status, c.exit_status);
    std::optional<ExitStatus> status;
    if (c.ending == Ending::kKeyPrompt) {
      status = AnswerKeyPrompt(run, c.steps[step].Bytes(terminal.charset));
    } else {
      run.Send(c.steps[step].Bytes(terminal.charset));
      status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
    }
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = c.exit_status})) << Describe(*status);
    EXPECT_TRUE(run.ShowsModel(model.screen, model.beeps)) << "the closing screen stays";
    EXPECT_TRUE(run.screen().CursorVisible());
    ExpectDefaultCursorShapeLeft(run.session().output());
    ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());
    EXPECT_EQ(run.screen().ScrolledRows(), 0);
    if (c.final_cursor_row != 0) {
      EXPECT_EQ(run.screen().CursorRow(), c.final_cursor_row);
      EXPECT_EQ(run.screen().CursorColumn(), 1);
    }
  }

  EXPECT_TRUE(seen) << "no step shows \"" << c.seen << "\"";
  EXPECT_EQ(StrayControlBytes(run.session().output()), "");
  EXPECT_EQ(ControlSequences(run.session().output(), 'b'), 0) << "a repeat (REP) was sent";
  const std::string standard_error = ReadFileBytes(options.standard_error_file);
  EXPECT_TRUE(standard_error.starts_with(c.standard_error)) << standard_error;
  EXPECT_EQ(standard_error.empty(), *c.standard_error == '\0') << standard_error;
  EXPECT_EQ(program_directory.Entries(), model_directory.Entries());
  if (c.files) {
    EXPECT_EQ(program_directory.Entries(), *c.files);
  }
}

INSTANTIATE_TEST_SUITE_P(ScreensByTerminal, EveryScreenTest,
                         ::testing::Combine(::testing::ValuesIn(ScreenCases()),
                                            ::testing::ValuesIn(TerminalTypes())),
                         [](const ::testing::TestParamInfo<Param>& test_info) {
                           return std::string(std::get<0>(test_info.param).name) + "_" +
                                  std::get<1>(test_info.param).name;
                         });

}  // namespace
}  // namespace kelvor::test_support
