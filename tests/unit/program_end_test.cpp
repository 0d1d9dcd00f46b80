/*
 * Checks how a Console run ends and what is left behind: the exit status, the error kept for the
 * line after the end, the printed report and the state of the screen. An ending leaves the Console
 * as a thrown ProgramEnd, which StatusOf catches, so the Console can still be examined afterwards.
 * ScriptedHost supplies the keys and counts waits, pauses and buffer discards. An error goes to an
 * installed handler, which resumes by returning; without one, inside one, or from number 256 up,
 * the fatal report ends the program.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/error_code.h"
#include "console/program_end.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"

namespace kelvor::console {
namespace {

using test_support::ScriptedHost;
using test_support::TextAt;

// Runs an ending and returns its status.
template <typename Ending>
int StatusOf(Ending ending) {
  try {
    ending();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  // Reached when the ending returned normally. The failure is recorded here, so callers that
  // ignore the status still notice a program that ran on.
  ADD_FAILURE() << "the program did not end";
  return -1;
}

TEST(ErrorTextTest, TextsAndTheRest) {
  EXPECT_EQ(ErrorText(ErrorCode{5}), "Illegal function call");
  EXPECT_EQ(ErrorText(ErrorCode{25}), "Device fault");
  EXPECT_EQ(ErrorText(ErrorCode{75}), "Path/File access error");
  EXPECT_EQ(ErrorText(ErrorCode{76}), "Path not found");
  // Numbers without a text of their own, among them the neighbours of known ones, such as 26 after
  // 25 and 77 after 76, share one fallback.
  for (int unknown : {0, 1, 26, 77, 255, 256}) {
    EXPECT_EQ(ErrorText(ErrorCode{unknown}), "Unprintable error");
  }
}

TEST(ErrorLineTest, TheCauseInWordsOrTheErrorsTextControlBytesShownSafely) {
  EXPECT_EQ(ErrorLine("kelvor", {ErrorCode{68}, "no print server answers at /run/cups/cups.sock"}),
            "kelvor: error 68: no print server answers at /run/cups/cups.sock\n");
  EXPECT_EQ(ErrorLine("kelvor-tamaracknet", {ErrorCode{5}, ""}),
            "kelvor-tamaracknet: error 5: Illegal function call\n");
  // ESC (0x1B) and DEL (0x7F) each become one '?', while the printable "[2J" between them stays,
  // so a file name cannot send a control sequence to the terminal.
  EXPECT_EQ(ErrorLine("k", {ErrorCode{64}, "'A\x1b[2J\x7f' is no file name"}),
            "k: error 64: 'A?[2J?' is no file name\n");
}

// The error that ended the program, for the line after the end: the one the handler reported,
// the one inside the handler that took the fatal report, none after a normal end or a resume.
TEST(EndingErrorTest, TheErrorThatEndedTheProgramWithItsCause) {
  struct Case {
    const char* name;
    std::function<void(Console&)> run;
    std::optional<RaisedError> ending;
  };
  // Returns for error 25, which resumes the program, and ends it with a failure status for the
  // others.
  const auto reporting = [](Console& c, ErrorCode code) {
    if (code != ErrorCode{25}) c.EndProgram(kExitFailure);
  };
  const std::vector<Case> cases{
      {"NoHandler", [](Console& console) { console.RaiseError(ErrorCode{61}, "disk full here"); },
       RaisedError{ErrorCode{61}, "disk full here"}},
      {"ReportedByTheHandler",
       [&](Console& console) {
         // Error 25 is resumed and must leave no trace; error 68 is the one being handled when
         // EndProgram is called, so it is kept with its cause.
         console.InstallErrorHandler(reporting);
         console.RaiseError(ErrorCode{25}, "resumed, so not the end");
         console.RaiseError(ErrorCode{68}, "no print server");
       },
       RaisedError{ErrorCode{68}, "no print server"}},
      {"InsideTheHandler",
       [](Console& console) {
         // Error 57 is raised without a cause while 68 is being handled. The kept error must be 57
         // with an empty cause, not 57 with the words of 68.
         console.InstallErrorHandler(
             [](Console& inside, ErrorCode) { inside.RaiseError(ErrorCode{57}); });
         console.RaiseError(ErrorCode{68}, "no print server");
       },
       RaisedError{ErrorCode{57}, ""}},
      {"NormalEndAfterAResume",
       [&](Console& console) {
         console.InstallErrorHandler(reporting);
         console.RaiseError(ErrorCode{25}, "resumed");
         console.EndProgram();
       },
       std::nullopt},
      {"BreakAtAPrompt",
       [](Console& console) {
         // A break inside the handler counts as the user's ending: error 25 is being handled at
         // that moment, yet no error is kept.
         console.InstallErrorHandler([](Console& inside, ErrorCode) { inside.EndWithBreak(); });
         console.RaiseError(ErrorCode{25}, "printer off");
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case gets its own host and console, because an installed handler stays for the
    // console's life and would answer for the next case.
    ScriptedHost host({"k"}, /*stdout_is_screen=*/false);
    Console console(host);
    StatusOf([&] { c.run(console); });
    EXPECT_EQ(console.EndingError(), c.ending) << c.name;
  }
}

// The channels' and the printer's causes reach the ending error.
TEST(EndingErrorTest, TheDevicesCauseComesWithTheirError) {
  // Stands in for a printer that fails at once. A device returns its error instead of throwing;
  // the Console raises it, and the cause must arrive unchanged.
  struct FailingPrinter final : Printer {
    std::optional<RaisedError> Send(std::string_view) override {
      return RaisedError{ErrorCode{68}, "no print server answers at /x.sock"};
    }
    void Finish() override {}
  } printer;
  struct FailingFiles final : FileChannels {
    std::optional<RaisedError> Open(int, std::string_view) override {
      return RaisedError{ErrorCode{70}, "cannot create /ro/SMITH.APP"};
    }
    std::optional<RaisedError> Write(int, std::string_view, bool) override {
      return RaisedError{ErrorCode{61}, "cannot write /ro/SMITH.APP"};
    }
    std::optional<RaisedError> Close(int) override {
      return RaisedError{ErrorCode{57}, "cannot save /ro/SMITH.APP"};
    }
    void DiscardAll() override {}
    // No channel is listed as open, yet the writing and closing cases expect the causes given
    // above, so the Console has to ask this object rather than refuse the channel itself.
    std::vector<int> OpenChannels() const override { return {}; }
  } files;
  const std::vector<std::pair<std::function<void(Console&)>, RaisedError>> operations{
      {[](Console& c) { c.PrintToPrinter("x", true); },
       {ErrorCode{68}, "no print server answers at /x.sock"}},
      {[](Console& c) { c.OpenOutput(1, "SMITH.APP"); },
       {ErrorCode{70}, "cannot create /ro/SMITH.APP"}},
      {[](Console& c) { c.WriteText(1, "x", true); },
       {ErrorCode{61}, "cannot write /ro/SMITH.APP"}},
      {[](Console& c) { c.Close(1); }, {ErrorCode{57}, "cannot save /ro/SMITH.APP"}}};
  for (const auto& [operation, ending] : operations) {
    ScriptedHost host({}, /*stdout_is_screen=*/false);
    Console console(host, files, printer);
    // Through a reference of its own: clang 14 cannot capture a structured binding.
    const std::function<void(Console&)>& run = operation;
    // No handler is installed, so the device's error takes the fatal report and ends the program.
    StatusOf([&] { run(console); });
    EXPECT_EQ(console.EndingError(), ending) << ending.cause;
  }
}

TEST(FatalReportTest, RedirectedOutputGetsTheReportAndNoKeyPrompt) {
  ScriptedHost host({}, /*stdout_is_screen=*/false);
  Console console(host);
  EXPECT_EQ(StatusOf([&] { console.RaiseError(ErrorCode{61}); }), kExitFailure);
  EXPECT_EQ(host.standard_output(),
            "\r\nDisk full in line 0 of module KELVOR12 at address 0F3A:01C4\r\n");
  EXPECT_EQ(host.waits(), 0);
}

// From row 10 the report's leading CR LF puts it on row 11 and its closing one moves to row 12.
// The prompt brings another CR LF before it, hence row 13, and one after it, which leaves the
// cursor at row 14, column 1.
TEST(FatalReportTest, OnTheScreenItWaitsForOneKeyAfterEmptyingTheBuffer) {
  ScriptedHost host({"x"});
  Console console(host);
  console.ClearScreen();
  console.Locate(10, 1);
  EXPECT_EQ(StatusOf([&] { console.RaiseError(ErrorCode{300}); }), kExitFailure);
  EXPECT_EQ(TextAt(console.screen(), 11, 1, 57),
            "Unprintable error in line 0 of module KELVOR12 at address");
  EXPECT_EQ(TextAt(console.screen(), 13, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(console.screen().Row(), 14);
  EXPECT_EQ(console.screen().Column(), 1);
  EXPECT_EQ(host.pauses(), 1);
  // The buffer is emptied before the wait, so a key typed earlier cannot dismiss the report
  // unread.
  EXPECT_EQ(host.discards(), 1);
  EXPECT_EQ(host.consumed(), std::vector<std::string>{"x"});
  EXPECT_TRUE(console.screen().CursorVisible());
}

// Output is still the screen here; with no keyboard to answer, a prompt would wait for a key that
// cannot come.
TEST(FatalReportTest, RedirectedInputSkipsTheKeyPrompt) {
  ScriptedHost host;
  host.SetStandardInputIsKeyboard(false);
  Console console(host);
  EXPECT_EQ(StatusOf([&] { console.RaiseError(ErrorCode{5}); }), kExitFailure);
  EXPECT_EQ(host.waits(), 0);
}

TEST(ErrorHandlerTest, RunsOnceAtATimeAndResumes) {
  ScriptedHost host({"k"}, /*stdout_is_screen=*/false);
  Console console(host);
  std::vector<int> seen;
  console.InstallErrorHandler([&](Console& c, ErrorCode code) {
    EXPECT_TRUE(c.ErrorHandlerRunning());
    seen.push_back(ErrorNumber(code));
  });
  // The first handler stays: a second installation is ignored, not an error and not a replacement.
  console.InstallErrorHandler([](Console&, ErrorCode) { ADD_FAILURE() << "installed twice"; });
  console.RaiseError(ErrorCode{25});
  // The second error shows that the handler is ready again once it has returned, and that control
  // came back to the line after the first.
  console.RaiseError(ErrorCode{27});
  EXPECT_FALSE(console.ErrorHandlerRunning());
  EXPECT_EQ(seen, (std::vector<int>{25, 27}));
  EXPECT_EQ(host.standard_output(), "");
}

TEST(ErrorHandlerTest, AnErrorInsideTheHandlerTakesTheFatalReport) {
  ScriptedHost host({}, /*stdout_is_screen=*/false);
  Console console(host);
  // The handler is not entered again for its own error, which would recurse without end. The
  // report names the inner error 25, "Device fault", not the 27 that started the handler.
  console.InstallErrorHandler([](Console& c, ErrorCode) { c.RaiseError(ErrorCode{25}); });
  EXPECT_EQ(StatusOf([&] { console.RaiseError(ErrorCode{27}); }), kExitFailure);
  EXPECT_EQ(host.standard_output(),
            "\r\nDevice fault in line 0 of module KELVOR12 at address 0F3A:01C4\r\n");
}

// 256 is the first number past the handler's reach; it goes straight to the fatal report though a
// handler is installed.
TEST(ErrorHandlerTest, NumbersFrom256AreNeverHandled) {
  ScriptedHost host({}, /*stdout_is_screen=*/false);
  Console console(host);
  console.InstallErrorHandler([](Console&, ErrorCode) { ADD_FAILURE() << "handled"; });
  EXPECT_EQ(StatusOf([&] { console.RaiseError(ErrorCode{256}); }), kExitFailure);
}

TEST(EndProgramTest, LeavesTheScreenTurnsTheLabelLineOffAndShowsTheCursor) {
  ScriptedHost host;
  Console console(host);
  console.SetColour(7, 1);
  console.screen().SetFunctionKeyLine(true);
  console.ClearScreen();
  console.Locate(5, 5);
  console.Print("kept", false);
  EXPECT_EQ(StatusOf([&] { console.EndProgram(); }), 0);
  EXPECT_EQ(TextAt(console.screen(), 5, 5, 4), "kept");
  EXPECT_FALSE(console.screen().FunctionKeyLineOn());
  // Row 25 held the function key labels and must be blank once they are off.
  EXPECT_EQ(TextAt(console.screen(), 25), std::string(80, ' '));
  EXPECT_TRUE(console.screen().CursorVisible());
  EXPECT_EQ(console.screen().Row(), 5);
  // "kept" fills columns 5 to 8, so the cursor stands at 9. Clearing row 25 must not move it from
  // there.
  EXPECT_EQ(console.screen().Column(), 9);
  EXPECT_EQ(host.waits(), 0) << "no key is awaited";
}

TEST(BreakTest, BreakAtTheCursorThenTheKeyPromptAndStatusZero) {
  ScriptedHost host({" "});
  Console console(host);
  console.ClearScreen();
  console.Locate(7, 34);
  console.Print("Smith", false);
  EXPECT_EQ(StatusOf([&] { console.EndWithBreak(); }), 0);
  // *Break* follows the typed text directly, from column 39. The prompt's own leading CR LF then
  // puts it on row 8, with no empty line between as there is after a fatal report.
  EXPECT_EQ(TextAt(console.screen(), 7, 34, 12), "Smith*Break*");
  EXPECT_EQ(TextAt(console.screen(), 8, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(host.discards(), 2) << "once before *Break*, once after the pause";
}

}  // namespace
}  // namespace kelvor::console
