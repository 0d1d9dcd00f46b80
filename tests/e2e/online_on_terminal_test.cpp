#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/command_run.h"
#include "support/cp437_locale.h"
#include "support/emulation.h"
#include "support/private_syslog.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// The built program serving a caller (--intake) on a pseudo-terminal: what it makes of the
// terminal it is handed, where the application goes, the idle end and the hang-up.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

// A short idle time, as --idle gives it in minutes: 1.2 s, and five times that under the
// emulator, where the program takes longer than that to show its first screen.
constexpr auto kShortIdle = 1200ms * kEmulatorSlowdown;
constexpr const char* kShortIdleMinutes = kEmulatorSlowdown == 1 ? "0.02" : "0.1";

// The options of a session taking applications into intake.
PtyOptions Online(const TempDirectory& intake, std::vector<std::string> more = {}) {
  PtyOptions options;
  options.arguments = {"--intake", intake.path()};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  return options;
}

TypedKeys FilledForm(const std::vector<std::string>& values = kSmithValues) {
  TypedKeys form = TypedKeys::Named("Enter");
  for (const std::string& value : values) {
    form = form + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  return form;
}

// The screen an online session shows after keys, as the program draws it in-process.
screen::Screen OnlineModel(const std::vector<std::string>& keys,
                           std::chrono::milliseconds idle_limit = std::chrono::minutes(15)) {
  const TempDirectory intake;
  return RunOnlineScenario(keys, intake.path(), idle_limit).run.screen;
}

TEST(OnlineOnTerminalTest, TheApplicationReachesTheFolderAndTheCallerIsToldItsName) {
  const TempDirectory intake;
  const TempDirectory current;
  PtyOptions options = Online(intake);
  options.working_directory = current.path();
  ProgramOnTerminal run(options);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const TypedKeys keys = FilledForm() + TypedKeys::Text("y") + TypedKeys::Named("Left Enter");
  run.Send(keys.Bytes(WireCharset::kUtf8));
  ASSERT_EQ(run.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(run.ShowsModel(OnlineModel(keys.PcKeys()), 0));
  const std::map<std::string, std::string> expected = {{"SMITH.APP", ReadFixture("SMITH.APP")}};
  EXPECT_EQ(intake.Entries(), expected);
  EXPECT_TRUE(current.Entries().empty());
}

TEST(OnlineOnTerminalTest, PrintEchoListShowsItsNoticeAndPrintsNothing) {
  const TempDirectory intake;
  PtyOptions options = Online(intake);
  // A print server that does not exist: a print-out tried would end in error 68.
  options.extra_environment = {"CUPS_SERVER=/nonexistent/cups.sock"};
  ProgramOnTerminal run(options);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const TypedKeys keys = TypedKeys::Named("Right Down Enter");
  run.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(run.ShowsModel(OnlineModel(keys.PcKeys()), 0));
  run.Send(" ");
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0)) << "a key: the main screen";
}

TEST(OnlineOnTerminalTest, SessionsSideBySideEachKeepTheirOwnFile) {
  const TempDirectory intake;
  std::vector<std::string> jane = kSmithValues;
  jane[0] = "Jane";
  ProgramOnTerminal john(Online(intake));
  ProgramOnTerminal other(Online(intake));
  ASSERT_TRUE(john.ShowsModel(RunScenario({}).screen, 0));
  ASSERT_TRUE(other.ShowsModel(RunScenario({}).screen, 0));
  // Both at the confirmation before either confirms; then each confirms twice.
  john.Send(FilledForm().Bytes(WireCharset::kUtf8));
  other.Send(FilledForm(jane).Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(john.ShowsModel(RunScenario(FilledForm().PcKeys()).screen, 0));
  ASSERT_TRUE(other.ShowsModel(RunScenario(FilledForm(jane).PcKeys()).screen, 0));
  const std::string again = (TypedKeys::Text("y") + FilledForm()).Bytes(WireCharset::kUtf8);
  john.Send(again);
  other.Send((TypedKeys::Text("y") + FilledForm(jane)).Bytes(WireCharset::kUtf8));
  const std::string leave =
      (TypedKeys::Text("y") + TypedKeys::Named("Left Enter")).Bytes(WireCharset::kUtf8);
  john.Send(leave);
  other.Send(leave);
  ASSERT_EQ(john.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  ASSERT_EQ(other.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  const auto entries = intake.Entries();
  ASSERT_EQ(entries.size(), 2u);
  int janes = 0;
  for (const auto& [name, text] : entries) {
    EXPECT_TRUE(name == "SMITH.APP" || name == "SMITH-2.APP") << name;
    EXPECT_EQ(text.size(), ReadFixture("SMITH.APP").size());
    janes += text.starts_with("<YOURNET> Application for Jane Smith\r\n") ? 1 : 0;
  }
  EXPECT_EQ(janes, 1);
}

struct CharsetCase {
  const char* name;
  WireCharset wire;  // what the emulated terminal takes
  TerminalAnswers answers;
  std::vector<std::string> arguments;
};

void PrintTo(const CharsetCase& c, std::ostream* out) {
  *out << c.name;
}

class OnlineCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

// The screen and a typed accented letter come out right on the terminal's own charset: asked
// of it (it moved its cursor by one column for a two-byte character, or by two), or as given,
// or UTF-8 when it does not answer. A code page 437 locale handed over by the caller counts
// for nothing.
TEST_P(OnlineCharsetTest, TheTerminalGetsTheGlyphsItTakes) {
  const CharsetCase& c = GetParam();
  const TempDirectory intake;
  const Cp437Locale locale;
  PtyOptions options = Online(intake, c.arguments);
  options.locale = Cp437Locale::kName;
  options.extra_environment = locale.Environment();
  ProgramOnTerminal run(options, Brights::kPalette, c.wire, c.answers);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const TypedKeys keys = TypedKeys::Named("Enter") + TypedKeys::Text("M\x81ller \x82t\x82");
  run.Send(keys.Bytes(c.wire));
  EXPECT_TRUE(run.ShowsModel(RunScenario(keys.PcKeys()).screen, 0));
}

INSTANTIATE_TEST_SUITE_P(
    AskedOrGiven, OnlineCharsetTest,
    ::testing::Values(
        CharsetCase{"Utf8Answers", WireCharset::kUtf8, TerminalAnswers::kAnswered, {}},
        CharsetCase{"Cp437Answers", WireCharset::kCp437, TerminalAnswers::kAnswered, {}},
        CharsetCase{"SilentIsUtf8", WireCharset::kUtf8, TerminalAnswers::kSilent, {}},
        CharsetCase{
            "Cp437Given", WireCharset::kCp437, TerminalAnswers::kSilent, {"--charset", "cp437"}},
        CharsetCase{
            "Utf8Given", WireCharset::kUtf8, TerminalAnswers::kSilent, {"--charset=utf-8"}}),
    [](const ::testing::TestParamInfo<CharsetCase>& test_info) {
      return std::string(test_info.param.name);
    });

// shellinabox never answers the charset question and takes UTF-8: under it (it names itself
// in SHELLINABOX_URL) nothing is asked, so the first screen does not wait for an answer.
TEST(OnlineOnTerminalTest, UnderShellinaboxNothingIsAskedAndTheGlyphsAreUtf8) {
  const TempDirectory intake;
  PtyOptions options = Online(intake);
  options.term = "xterm";
  options.extra_environment = {"SHELLINABOX_URL=http://127.0.0.1:4200/"};
  ProgramOnTerminal run(options, Brights::kPalette, WireCharset::kUtf8, TerminalAnswers::kSilent);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  EXPECT_EQ(run.session().output().find("\x1b[6n"), std::string::npos);
  const TypedKeys keys = TypedKeys::Named("Enter") + TypedKeys::Text("M\x81ller");
  run.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(run.ShowsModel(RunScenario(keys.PcKeys()).screen, 0));
}

// An entry of the caller's own, reached through TERMINFO: 256 colours (palette brights) and
// the Up key's string given to Down.
class HostileTerminfo {
 public:
  static constexpr const char* kTerm = "kelvor-hostile";
  HostileTerminfo() {
    const std::string source = directory_.path() + "/hostile.ti";
    std::ofstream(source)
        << kTerm
        << "|made up by a caller,\n"
           "\tcolors#256, bce, cup=\\E[%i%p1%d;%p2%dH, kcuu1=\\E[B, kcud1=\\E[A,\n";
    const CommandResult result =
        RunCommand("/usr/bin/tic", {"-x", "-o", directory_.path() + "/db", source});
    if (result.status != ExitStatus{.exited = true, .code = 0}) {
      throw std::runtime_error("tic: " + result.standard_error);
    }
  }
  std::string Database() const { return directory_.path() + "/db"; }

 private:
  TempDirectory directory_;
};

class OnlineTermTest : public ::testing::TestWithParam<const char*> {};

// Whatever TERM the caller's client sends, the screen is drawn with the built-in ANSI set
// (colours 0-7, brights through bold) where the entry is missing or cannot place the cursor,
// and the arrow keys work.
TEST_P(OnlineTermTest, AnUnusableTermGetsTheAnsiSet) {
  const TempDirectory intake;
  PtyOptions options = Online(intake);
  options.term = GetParam();
  // xterm's entry is known: its bright colours go out as 90-97; the rest get the ANSI set's bold.
  const Brights brights =
      std::string_view(GetParam()) == "xterm" ? Brights::kPalette : Brights::kBold;
  ProgramOnTerminal run(options, brights);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const TypedKeys keys = TypedKeys::Named("Right Down");
  run.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(run.ShowsModel(RunScenario(keys.PcKeys()).screen, 0));
}

INSTANTIATE_TEST_SUITE_P(ClientsTerms, OnlineTermTest,
                         ::testing::Values("ansi-bbs", "syncterm", "ANSI", "vt100", "xterm", "dumb",
                                           "", "../../../etc/passwd"),
                         [](const ::testing::TestParamInfo<const char*>& test_info) {
                           std::string name;
                           for (const char c : std::string(test_info.param)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name.empty() ? std::string("Empty") : name;
                         });

TEST(OnlineOnTerminalTest, TerminfoOfTheCallersChoosingIsIgnored) {
  const HostileTerminfo hostile;
  const TempDirectory intake;
  PtyOptions options = Online(intake);
  options.term = HostileTerminfo::kTerm;
  options.extra_environment = {"TERMINFO=" + hostile.Database(),
                               "TERMINFO_DIRS=" + hostile.Database()};
  ProgramOnTerminal run(options, Brights::kBold);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0)) << "no palette brights: the entry unread";
  const TypedKeys keys = TypedKeys::Named("Right Down");
  run.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(run.ShowsModel(RunScenario(keys.PcKeys()).screen, 0)) << "Down is Down";
}

TEST(OnlineOnTerminalTest, AWindowOfNoSizeIsAPcScreen) {
  const TempDirectory intake;
  PtyOptions options = Online(intake);
  options.size_untold = true;
  ProgramOnTerminal run(options);
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0)) << "all 25 rows, no size notice";
}

TEST(OnlineOnTerminalTest, ACallerWhoTypesNothingIsToldAndTheSessionEnds) {
  const TempDirectory intake;
  const auto limit = kShortIdle;
  ProgramOnTerminal run(Online(intake, {"--idle", kShortIdleMinutes}));
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const TypedKeys keys = FilledForm();  // waits at the confirmation
  run.Send(keys.Bytes(WireCharset::kUtf8));
  const auto exit = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_EQ(exit, (ExitStatus{.exited = true, .code = 0}));
  std::vector<std::string> script = keys.PcKeys();
  script.push_back(PauseOf(limit));
  EXPECT_TRUE(run.ShowsModel(OnlineModel(script, limit), 0));
  EXPECT_TRUE(intake.Entries().empty());
}

// A hang-up at the confirmation, or at once after it, ends the session at once and leaves the
// folder with no file or with the whole one: nothing half written, no hidden name.
TEST(OnlineOnTerminalTest, AHangUpLeavesNothingHalfWritten) {
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed ? "just after the confirmation" : "at the confirmation");
    const TempDirectory intake;
    ProgramOnTerminal run(Online(intake));
    ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
    run.Send(FilledForm().Bytes(WireCharset::kUtf8));
    ASSERT_TRUE(run.ShowsModel(RunScenario(FilledForm().PcKeys()).screen, 0));
    if (confirmed) run.Send("y");
    run.session().Hangup();
    const auto exit = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
    ASSERT_TRUE(exit.has_value());
    const auto entries = intake.Entries();
    if (!confirmed) {
      EXPECT_EQ(exit, (ExitStatus{.exited = true, .code = 129}));
      EXPECT_TRUE(entries.empty());
    }
    for (const auto& [name, text] : entries) {
      EXPECT_EQ(name, "SMITH.APP");
      EXPECT_EQ(text, ReadFixture("SMITH.APP"));
    }
  }
}

// A code page 437 terminal on a slow link answers the charset question after its time: the
// screen is repainted in its glyphs then, and the answer is no key.
TEST(OnlineOnTerminalTest, ALateAnswerStillSetsTheGlyphs) {
  const TempDirectory intake;
  ProgramOnTerminal run(Online(intake), Brights::kPalette, WireCharset::kCp437,
                        TerminalAnswers::kSilent);
  const std::size_t question = std::string_view("\r\xc3\xa9\x1b[6n").size();
  ASSERT_TRUE(run.session().ReadUntil([&] { return run.session().bytes_received() > question; },
                                      ProgramOnTerminal::kWaitBound))
      << "the first screen, in UTF-8, once the question's time ran out";
  run.Send("\x1b[1;3R");
  EXPECT_TRUE(run.ShowsModel(RunScenario({}).screen, 0)) << "no beep: the answer is no key";
}

// A caller whose terminal takes nothing more (a frozen link) is gone after the idle time, as
// after a hangup, instead of holding the session for ever.
TEST(OnlineOnTerminalTest, ATerminalThatTakesNothingEndsTheSession) {
  const TempDirectory intake;
  ProgramOnTerminal run(Online(intake, {"--idle", kShortIdleMinutes}));
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.session().StopOutput();
  // Page after page of the echo list: more than the terminal's queue holds.
  std::string keys = TypedKeys::Named("Right Enter").Bytes(WireCharset::kUtf8);
  for (int i = 0; i < 40; ++i)
    keys += TypedKeys::Named("Left Right Enter").Bytes(WireCharset::kUtf8);
  run.Send(keys);
  const auto exit = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  run.session().ResumeOutput();
  EXPECT_EQ(exit, (ExitStatus{.exited = true, .code = 129}));
}

// A caller who keeps sending NULs (each a key) never idles, but the session still ends at its
// time limit, with the notice that says it, and status 0.
TEST(OnlineOnTerminalTest, ASessionEndsAtItsTimeLimitWhateverItsCallerSends) {
  const TempDirectory intake;
  const auto limit = 3s;  // --time-limit 0.05
  ProgramOnTerminal run(Online(intake, {"--idle", "0.02", "--time-limit", "0.05"}));
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  const auto give_up = std::chrono::steady_clock::now() + 4 * limit;
  while (!run.session().ended() && std::chrono::steady_clock::now() < give_up) {
    run.Send(std::string(1, '\0'));
    run.session().ReadUntil([&] { return run.session().ended(); }, 100ms);
  }
  ASSERT_EQ(run.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  const TempDirectory model_intake;
  const screen::Screen model =
      RunOnlineScenario({PauseOf(limit)}, model_intake.path(), 1min, {}, std::nullopt, {}, limit)
          .run.screen;
  EXPECT_EQ(ShownScreenDiff(run.screen(), model, model.Row() - 1), "");
  EXPECT_NE(ShownText(run.screen()).find("3 seconds, so it has ended."), std::string::npos);
}

// What a caller sends while the charset question waits for its answer is kept to 4 KiB of
// keys, the rest dropped as typed too early: 10,000 keys that beep give 4,096 bells at most, and
// the session goes on.
TEST(OnlineOnTerminalTest, KeysSentBeforeTheAnswerAreKeptToAFewKiB) {
  const TempDirectory intake;
  ProgramOnTerminal run(Online(intake), Brights::kPalette, WireCharset::kUtf8,
                        TerminalAnswers::kSilent);
  ASSERT_TRUE(run.session().ReadUntil(
      [&] { return run.session().output().find("\x1b[6n") != std::string::npos; },
      ProgramOnTerminal::kWaitBound))
      << "the question asked";
  run.Send(std::string(10000, 'x'));
  const TypedKeys keys = TypedKeys::Named("Right Down");
  const screen::Screen model = RunScenario(keys.PcKeys()).screen;
  ASSERT_TRUE(run.WaitFor([&](const VtermScreen&) { return run.session().bells() >= 4000; },
                          4 * ProgramOnTerminal::kWaitBound));
  run.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(run.WaitFor([&](const VtermScreen& shown) {
    return ShownScreenDiff(shown, model, screen::kRows).empty();
  })) << "the session goes on";
  EXPECT_LE(run.session().bells(), 4096) << run.session().bells();
}

// A caller who never reads and keeps sending keys that beep is dropped at the stall bound as
// any frozen terminal is: the bell waits no longer than the screen does.
TEST(OnlineOnTerminalTest, ACallerWhoNeverReadsIsDroppedThoughOnlyBellsWait) {
  const TempDirectory intake;
  ProgramOnTerminal run(Online(intake, {"--idle", "0.02"}));
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.session().StopOutput();
  // Each beeps at the menu and changes nothing shown; fewer than the terminal's input holds.
  run.Send(std::string(2000, 'x'));
  const auto exit = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  run.session().ResumeOutput();
  EXPECT_EQ(exit, (ExitStatus{.exited = true, .code = 129}));
}

// A session whose system log is the test's.
PtyOptions LoggedTo(const PrivateSyslog& log, PtyOptions options) {
  std::vector<std::string> command = {options.binary};
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  const std::vector<std::string> wrapped = log.Around(command);
  options.binary = wrapped.front();
  options.arguments.assign(wrapped.begin() + 1, wrapped.end());
  return options;
}

// The caller hears only that no application can be taken now, with no error number and no
// path; the coordinator's log gets the folder and the cause.
TEST(OnlineOnTerminalTest, AFolderThatCannotTakeApplicationsIsPlainToTheCallerAndLogged) {
  if (const std::string why = PrivateSyslog::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  const std::string missing = intake.path() + "/missing";
  PrivateSyslog log;
  ProgramOnTerminal run(LoggedTo(log, Online(intake)));
  PtyOptions options;
  options.arguments = {"--intake", missing};
  ProgramOnTerminal refused(LoggedTo(log, options));
  EXPECT_EQ(refused.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 1}));
  EXPECT_TRUE(refused.ShowsModel(RunOnlineScenario({}, missing).run.screen, 0));
  EXPECT_EQ(refused.session().output().find(missing), std::string::npos)
      << refused.session().output();
  EXPECT_EQ(
      log.WaitForMessage("cannot take applications"),
      "kelvor: error 76: cannot take applications into " + missing + ": No such file or directory");

  // A stored application: its line, with the receipt the caller was shown.
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));
  run.Send((FilledForm() + TypedKeys::Text("y") + TypedKeys::Named("Left Enter"))
               .Bytes(WireCharset::kUtf8));
  ASSERT_EQ(run.session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(log.WaitForMessage("application SMITH.APP")
                  .starts_with("application SMITH.APP, receipt 5NFZ-CQWS, from \"John Smith\", "
                               "BBS \"The Night Owl\", at "));
}

}  // namespace
}  // namespace kelvor::test_support
