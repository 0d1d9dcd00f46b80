#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/form/receipt_code.h"
#include "console/key_strings.h"
#include "support/applicant_values.h"
#include "support/scenario.h"
#include "support/scratch_tmpfs.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"
#include "support/temp_directory.h"

// The program as an online session (--intake): where the applications go, what the closing
// screen says, the printer left alone, the idle end.
namespace kelvor {
namespace {

namespace keys = console::keys;
using test_support::RunOnlineScenario;
using test_support::TextAt;
using test_support::WithLastName;

using Keys = std::vector<std::string>;
using test_support::FormKeys;
using test_support::TextKeys;
using test_support::operator+;
using namespace std::chrono_literals;

const std::vector<std::string>& kSmith = test_support::kSmithValues;
const Keys kLeave = {keys::kLeft, keys::kEnter};
const Keys kPrint = {keys::kRight, keys::kDown, keys::kEnter};

// The intake folder, and a current directory apart from it that must stay empty.
struct Folders {
  test_support::TempCurrentDirectory current;
  test_support::TempDirectory intake;
};

TEST(OnlineScenarioTest, ConfirmedApplicationGoesIntoTheFolderAndIsLogged) {
  Folders folders;
  const auto outcome =
      RunOnlineScenario(FormKeys(kSmith) + Keys{"y"} + kLeave, folders.intake.path());
  EXPECT_TRUE(outcome.run.ended);
  EXPECT_EQ(outcome.run.status, 0);
  const std::map<std::string, std::string> expected = {
      {"SMITH.APP", test_support::ReadFixture("SMITH.APP")}};
  EXPECT_EQ(folders.intake.Entries(), expected);
  EXPECT_TRUE(folders.current.Entries().empty()) << "nothing in the current directory";
  struct stat status {};
  ASSERT_EQ(::stat((folders.intake.path() + "/SMITH.APP").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u & ~0022u) << "umask 022 in the tests";

  ASSERT_EQ(outcome.logged.size(), 1u);
  EXPECT_EQ(outcome.logged[0].file, "SMITH.APP");
  EXPECT_EQ(outcome.logged[0].receipt, "5NFZ-CQWS");
  EXPECT_EQ(outcome.logged[0].applicant, "John Smith");
  EXPECT_EQ(outcome.logged[0].bbs, "The Night Owl");
  EXPECT_GT(outcome.logged[0].time, 0);

  const auto& s = outcome.run.screen;
  EXPECT_EQ(TextAt(s, 10, 18, 39), "        Thank you for joining <YOURNET>");
  EXPECT_EQ(TextAt(s, 13, 18, 53), "   Your application has reached the echo coordinator;");
  EXPECT_EQ(TextAt(s, 14, 18, 36), "   its receipt code is 5NFZ-CQWS.   ");
  EXPECT_EQ(TextAt(s, 19, 18, 8), " KELVOR ");
}

TEST(OnlineScenarioTest, LeavingWithoutConfirmingSaysNoneWasSent) {
  Folders folders;
  // A form filled and abandoned with Esc: offline the closing screen would name SMITH.APP.
  const auto outcome =
      RunOnlineScenario(FormKeys(kSmith) + Keys{keys::kEsc} + kLeave, folders.intake.path());
  EXPECT_TRUE(outcome.run.ended);
  EXPECT_EQ(TextAt(outcome.run.screen, 13, 18, 47),
            "   No application was sent: none was confirmed.");
  EXPECT_TRUE(folders.intake.Entries().empty());
  EXPECT_TRUE(outcome.logged.empty());
}

TEST(OnlineScenarioTest, AnotherSessionsFileIsNeverReplaced) {
  Folders folders;
  const std::string& intake = folders.intake.path();
  const auto first = RunOnlineScenario(FormKeys(kSmith) + Keys{"y"} + kLeave, intake);
  std::vector<std::string> jane = kSmith;
  jane[0] = "Jane";
  const auto second = RunOnlineScenario(FormKeys(jane) + Keys{"y"} + kLeave, intake);
  const auto entries = folders.intake.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("SMITH.APP"), test_support::ReadFixture("SMITH.APP")) << "untouched";
  EXPECT_EQ(entries.at("SMITH-2.APP").rfind("<YOURNET> Application for Jane Smith\r\n", 0), 0u);
  ASSERT_EQ(second.logged.size(), 1u);
  EXPECT_EQ(second.logged[0].file, "SMITH-2.APP");
  EXPECT_EQ(second.logged[0].receipt, form::ReceiptCode(entries.at("SMITH-2.APP")));
  EXPECT_EQ(TextAt(second.run.screen, 14, 18, 33),
            "   its receipt code is " + second.logged[0].receipt + ".");
  for (int row = 1; row <= screen::kRows; ++row) {
    EXPECT_EQ(TextAt(second.run.screen, row).find("SMITH"), std::string::npos)
        << "nothing tells of the other Smith: row " << row;
  }
}

TEST(OnlineScenarioTest, ConfirmingAgainReplacesOnlyTheSessionsOwnFile) {
  Folders folders;
  const std::string& intake = folders.intake.path();
  RunOnlineScenario(FormKeys(kSmith) + Keys{"y"} + kLeave, intake);  // another caller's
  std::vector<std::string> jane = kSmith;
  jane[0] = "Jane";
  std::vector<std::string> joan = kSmith;
  joan[0] = "Joan";
  // The second caller confirms three times: twice as Smith, then under another last name.
  const auto outcome =
      RunOnlineScenario(FormKeys(jane) + Keys{"y"} + FormKeys(joan) + Keys{"y"} + kLeave, intake);
  auto entries = folders.intake.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("SMITH.APP"), test_support::ReadFixture("SMITH.APP"));
  EXPECT_EQ(entries.at("SMITH-2.APP").rfind("<YOURNET> Application for Joan Smith\r\n", 0), 0u);
  ASSERT_EQ(outcome.logged.size(), 2u);
  EXPECT_EQ(outcome.logged[1].file, "SMITH-2.APP");

  const auto renamed = RunOnlineScenario(
      FormKeys(jane) + Keys{"y"} + FormKeys(WithLastName(jane, "Smythe")) + Keys{"y"} + kLeave,
      intake);
  entries = folders.intake.Entries();
  EXPECT_EQ(entries.size(), 3u) << "the session's SMITH-3.APP made way for SMYTHE.APP";
  EXPECT_TRUE(entries.contains("SMYTHE.APP"));
  EXPECT_FALSE(entries.contains("SMITH-3.APP"));
  EXPECT_EQ(TextAt(renamed.run.screen, 14, 18, 33),
            "   its receipt code is " + form::ReceiptCode(entries.at("SMYTHE.APP")) + ".");
}

TEST(OnlineScenarioTest, NamesFromTheLastNameStayInTheFolder) {
  struct Case {
    std::string last_name, stored_as;
  };
  const Case cases[] = {
      {"../etc", "___ETC.APP"},   {"a/b", "A_B.APP"},           {"a\\b", "A_B.APP"},
      {"..", "__.APP"},           {".profile", "_PROFILE.APP"}, {"", "NONAME.APP"},
      {"CON", "_CON.APP"},        {"lpt1", "_LPT1.APP"},        {"C:x", "C_X.APP"},
      {"St.John", "ST_JOHN.APP"}, {"*?<>|\"", "______.APP"},    {"O Brien", "O_BRIEN.APP"},
      {"-rf", "_RF.APP"},         {"$(id)", "__ID_.APP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_name);
    Folders folders;
    const auto outcome = RunOnlineScenario(
        FormKeys(WithLastName(kSmith, c.last_name)) + Keys{"y"} + kLeave, folders.intake.path());
    EXPECT_EQ(outcome.run.status, 0) << "no error report, no fatal end";
    const auto entries = folders.intake.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, c.stored_as);
    EXPECT_NE(entries.begin()->second.find("Last Name :     " + c.last_name + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(folders.current.Entries().empty());
  }
}

// What a caller sees of an intake folder that takes no application: the plain notice, no
// error number, no path; the cause is the coordinator's (the ending error goes to the log).
void ExpectTheClosedNotice(const test_support::OnlineOutcome& outcome, const std::string& folder) {
  EXPECT_TRUE(outcome.run.ended);
  EXPECT_EQ(outcome.run.status, 1);
  const auto& s = outcome.run.screen;
  EXPECT_EQ(TextAt(s, 11, 18, 53), "   The echo coordinator cannot take applications now.");
  EXPECT_EQ(TextAt(s, 14, 18, 27), "   Please call again later.");
  for (int row = 1; row <= screen::kRows; ++row) {
    const std::string text = TextAt(s, row);
    EXPECT_EQ(text.find("error"), std::string::npos) << row << ": " << text;
    EXPECT_EQ(text.find(folder), std::string::npos) << row << ": " << text;
  }
  ASSERT_TRUE(outcome.ending_error.has_value());
  EXPECT_NE(outcome.ending_error->cause.find(folder), std::string::npos)
      << outcome.ending_error->cause;
}

TEST(OnlineScenarioTest, AFolderThatTakesNoApplicationIsSaidPlainlyBeforeTheForm) {
  test_support::TempDirectory intake;
  for (const char* name : {"A.APP", "B.APP"}) std::ofstream(intake.path() + "/" + name);
  struct Case {
    const char* what;
    std::string folder;
    online::IntakeLimits limits;
    const char* cause;
  };
  const Case cases[] = {
      {"a folder that is not there",
       intake.path() + "/missing",
       {},
       "cannot take applications into {}/missing: No such file or directory"},
      {"a folder at its most applications",
       intake.path(),
       {.most_applications = 2},
       "the intake folder {} holds 2 applications, the most it takes (--max-applications 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The keys of a whole application: none of them gets a form.
    const auto outcome = RunOnlineScenario(FormKeys(kSmith) + Keys{"y"} + kLeave, c.folder, 15min,
                                           {}, std::nullopt, c.limits);
    ExpectTheClosedNotice(outcome, intake.path());
    EXPECT_TRUE(outcome.logged.empty());
    std::string cause = c.cause;
    cause.replace(cause.find("{}"), 2, intake.path());
    EXPECT_EQ(outcome.ending_error->cause, cause);
    EXPECT_EQ(intake.Entries().size(), 2u);
  }
}

// The free space runs short while a caller types: their confirmation is refused plainly, and
// the application they had stored before stays, its receipt shown.
TEST(OnlineScenarioTest, AFolderThatFillsMeanwhileRefusesTheConfirmationPlainly) {
  test_support::TempDirectory scratch;
  const test_support::ScratchTmpfs disk(scratch.path() + "/disk", "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  const std::string intake = scratch.path() + "/disk";
  struct statvfs space {};
  ASSERT_EQ(::statvfs(intake.c_str(), &space), 0);
  // Room for the first application (1632 bytes), not for a longer one once the first took its
  // page.
  const std::uint64_t free_now = std::uint64_t{space.f_bavail} * space.f_frsize;
  ASSERT_EQ(space.f_frsize, 4096u);
  const online::IntakeLimits limits{.keep_free_bytes = free_now - 2048};
  std::vector<std::string> longer = kSmith;
  longer[0] = std::string(200, 'J');
  const auto outcome =
      RunOnlineScenario(FormKeys(kSmith) + Keys{"y"} + FormKeys(longer) + Keys{"y"} + kLeave,
                        intake, 15min, {}, std::nullopt, limits);
  ExpectTheClosedNotice(outcome, intake);
  const auto entries = test_support::Entries(intake);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.at("SMITH.APP"), test_support::ReadFixture("SMITH.APP"));
  EXPECT_EQ(TextAt(outcome.run.screen, 13, 18, 53),
            "   Your earlier application stays: receipt 5NFZ-CQWS.");
  EXPECT_NE(outcome.ending_error->cause.find("(--keep-free)"), std::string::npos);
}

TEST(OnlineScenarioTest, PrintEchoListShowsANoticeInstead) {
  Folders folders;
  const auto outcome = RunOnlineScenario(kPrint, folders.intake.path());
  EXPECT_FALSE(outcome.run.ended) << "waiting at the notice; no printer error";
  const auto& s = outcome.run.screen;
  EXPECT_EQ(TextAt(s, 6, 18, 42), "      The echo list is not printed online.");
  EXPECT_EQ(TextAt(s, 10, 18, 37), "           Press any key to continue.");
  const auto back = RunOnlineScenario(kPrint + Keys{" "}, folders.intake.path());
  EXPECT_EQ(test_support::ScreenDifference(test_support::RunScenario({}).screen, back.run.screen),
            "")
      << "a key: the main screen";
}

TEST(OnlineScenarioTest, IdleCallerSeesANoticeAndTheSessionEnds) {
  Folders folders;
  const auto limit = 15min;
  struct Case {
    const char* where;
    Keys before;
  };
  const Case cases[] = {
      {"in the menu", {}},
      {"in a field", FormKeys({"Jo"})},
      {"at the confirmation", FormKeys(kSmith)},
      {"at the echo list", {keys::kRight, keys::kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const auto outcome = RunOnlineScenario(c.before + Keys{test_support::PauseOf(limit), "y"},
                                           folders.intake.path(), limit);
    EXPECT_TRUE(outcome.run.ended);
    EXPECT_EQ(outcome.run.status, 0);
    EXPECT_EQ(outcome.idle_limit, limit);
    EXPECT_EQ(TextAt(outcome.run.screen, 12, 18, 29), "   so this session has ended.");
    EXPECT_TRUE(folders.intake.Entries().empty()) << "the 'y' after the pause never came";
  }
  const auto paused =
      RunOnlineScenario(Keys{test_support::PauseOf(limit - 1s)} + FormKeys(kSmith) + Keys{"y"},
                        folders.intake.path(), limit);
  EXPECT_FALSE(paused.run.ended) << "a shorter pause passes";
  EXPECT_EQ(folders.intake.Entries().size(), 1u);
}

// Keys that change nothing (F1, a NUL: Ctrl-2) keep a caller from the idle end, never past the
// session's time limit, which the notice states; the confirmation after it never comes.
TEST(OnlineScenarioTest, ABusyCallerStillEndsAtTheTimeLimit) {
  Folders folders;
  const std::string f1 = keys::Extended(keys::scan::kF1);
  const std::string nul = keys::Extended(keys::scan::kCtrl2);
  const Keys pause = {test_support::PauseOf(14min)};
  const Keys keys = pause + Keys{f1} + pause + Keys{nul} + pause + Keys{f1} + pause + Keys{nul} +
                    pause + FormKeys(kSmith) + Keys{"y"};
  const auto outcome =
      RunOnlineScenario(keys, folders.intake.path(), 15min, {}, std::nullopt, {}, 60min);
  EXPECT_TRUE(outcome.run.ended);
  EXPECT_EQ(outcome.run.status, 0);
  EXPECT_EQ(outcome.run.beeps, 4) << "each key before the limit was taken";
  EXPECT_EQ(TextAt(outcome.run.screen, 11, 18, 46),
            "   This session has lasted as long as one may,");
  EXPECT_EQ(TextAt(outcome.run.screen, 12, 18, 31), "   60 minutes, so it has ended.");
  EXPECT_TRUE(folders.intake.Entries().empty());
  const auto shorter =
      RunOnlineScenario(keys, folders.intake.path(), 15min, {}, std::nullopt, {}, 80min);
  EXPECT_FALSE(shorter.run.ended) << "the script ends before a longer limit";
  EXPECT_EQ(folders.intake.Entries().size(), 1u);
}

TEST(OnlineScenarioTest, AnEndAlreadyReportedStaysThatEndWhenTheCallerIdles) {
  Folders folders;
  const auto limit = 15min;
  // Ctrl-C in a field: "*Break*" and the key prompt, then nobody answers it.
  const auto outcome =
      RunOnlineScenario(FormKeys({"Jo"}) + Keys{keys::kCtrlC, test_support::PauseOf(limit)},
                        folders.intake.path(), limit);
  EXPECT_TRUE(outcome.run.ended);
  EXPECT_EQ(outcome.run.status, 0);
  bool prompt_shown = false;
  for (int row = 1; row <= screen::kRows; ++row) {
    prompt_shown =
        prompt_shown || TextAt(outcome.run.screen, row).find("Hit any key to return to system") !=
                            std::string::npos;
  }
  EXPECT_TRUE(prompt_shown) << "the break's screen stays; no idle notice over it";
  EXPECT_EQ(TextAt(outcome.run.screen, 12, 18, 29).find("session has ended"), std::string::npos);
}

TEST(OnlineScenarioTest, OfflineRunsHaveNoIdleLimit) {
  test_support::TempCurrentDirectory directory;
  const auto outcome = test_support::RunScenario({test_support::PauseOf(24h), keys::kEnter});
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(TextAt(outcome.screen, 7, 7, 12), "FIRST name: ") << "the form opened";
}

}  // namespace
}  // namespace kelvor
