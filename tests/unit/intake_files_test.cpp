#include "app/online/intake_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/form/receipt_code.h"
#include "app/online/application_log.h"
#include "app/online/stored_name.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// The intake folder's files: names confined and varied, taken with link(2) so that sessions
// side by side never replace each other's, and a session's own file replaced only while it
// is still the one the session stored.
namespace kelvor::online {
namespace {

using test_support::TempDirectory;

// One application through the channels as the Console drives them: nullopt, or the failure.
std::optional<console::RaisedError> Store(IntakeFiles& files, const std::string& name,
                                          const std::string& text) {
  if (auto error = files.Open(1, name)) return error;
  if (auto error = files.Write(1, text, true)) return error;
  return files.Close(1);
}

// The cause of a failure, "" for none: what a failing expectation shows.
std::string CauseOf(const std::optional<console::RaisedError>& failure) {
  return failure ? failure->cause : "";
}

std::optional<console::ErrorCode> CodeOf(const std::optional<console::RaisedError>& failure) {
  return failure ? std::optional(failure->code) : std::nullopt;
}

TEST(StoredNameTest, NamesFromWhatACallerTypedStayNamesInTheFolder) {
  struct Case {
    std::string name, confined;
  };
  const Case cases[] = {
      {"Smith.APP", "Smith.APP"},
      {"../../x.APP", "______x.APP"},
      {"/etc.APP", "_etc.APP"},
      {"a\\b.APP", "a_b.APP"},
      {".APP", "NONAME.APP"},
      {"..APP", "_.APP"},
      {"CON.APP", "_CON.APP"},
      {"nul.APP", "_nul.APP"},
      {"nul .APP", "nul_.APP"},
      {"COM9.APP", "_COM9.APP"},
      {"COM10.APP", "COM10.APP"},
      {"C:\\x.APP", "C__x.APP"},
      {"a\x01\x1f\x7f.APP", "a___.APP"},
      {"\x81"
       "ber.APP",
       "\x81"
       "ber.APP"},
      {"St.John.APP", "St_John.APP"},
      {"no extension", "no_extension"},
      // What the coordinator's shell would take for more than a name.
      {"-RF.APP", "_RF.APP"},
      {"--HELP.APP", "_-HELP.APP"},
      {" LEAD.APP", "_LEAD.APP"},
      {"$(ID).APP", "__ID_.APP"},
      {"`ID`.APP", "_ID_.APP"},
      {"a;b&c|d.APP", "a_b_c_d.APP"},
      {"O Brien.APP", "O_Brien.APP"},
      {"Smith-Jones.APP", "Smith-Jones.APP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfinedFileName(c.name), c.confined) << c.name;
  }
  EXPECT_EQ(NameVariant("SMITH.APP", 1), "SMITH.APP");
  EXPECT_EQ(NameVariant("SMITH.APP", 2), "SMITH-2.APP");
  EXPECT_EQ(NameVariant("RICHARDS.APP", 117), "RICHARDS-117.APP");
}

TEST(IntakeFilesTest, SessionsSideBySideNeverTakeTheSameName) {
  const TempDirectory folder;
  constexpr int kSessions = 20;
  std::vector<std::thread> sessions;
  sessions.reserve(kSessions);
  std::vector<std::optional<console::RaisedError>> errors(kSessions);
  std::vector<std::optional<std::string>> names(kSessions);
  for (int i = 0; i < kSessions; ++i) {
    sessions.emplace_back([&, i] {
      IntakeFiles files(folder.path());
      errors[i] = Store(files, "Smith.APP", "application " + std::to_string(i));
      names[i] = files.StoredName();
    });
  }
  for (std::thread& session : sessions) session.join();
  std::set<std::string> expected_names = {"SMITH.APP"};
  for (int n = 2; n <= kSessions; ++n) expected_names.insert(NameVariant("SMITH.APP", n));
  std::map<std::string, std::string> expected;
  for (int i = 0; i < kSessions; ++i) {
    EXPECT_FALSE(errors[i].has_value()) << i;
    ASSERT_TRUE(names[i].has_value()) << i;
    expected[*names[i]] = "application " + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(folder.Entries(), expected) << "each session's own text under its own name";
  std::set<std::string> found;
  for (const auto& [name, text] : expected) found.insert(name);
  EXPECT_EQ(found, expected_names);
}

TEST(IntakeFilesTest, TheSessionsOwnFileIsReplacedOnlyWhileItIsStillTheirs) {
  const TempDirectory folder;
  IntakeFiles files(folder.path());
  ASSERT_FALSE(Store(files, "Smith.APP", "first"));
  ASSERT_FALSE(Store(files, "Smith.APP", "second"));
  EXPECT_EQ(folder.Entries(), (std::map<std::string, std::string>{{"SMITH.APP", "second\r\n"}}));
  EXPECT_EQ(files.StoredCount(), 2);

  // The coordinator takes the file away and another session stores one of the same name.
  ASSERT_EQ(std::rename((folder.path() + "/SMITH.APP").c_str(), (folder.path() + "/taken").c_str()),
            0);
  {
    IntakeFiles other(folder.path());
    ASSERT_FALSE(Store(other, "Smith.APP", "another caller"));
  }
  ASSERT_FALSE(Store(files, "Smith.APP", "third"));
  EXPECT_EQ(folder.Entries(),
            (std::map<std::string, std::string>{{"SMITH.APP", "another caller\r\n"},
                                                {"SMITH-2.APP", "third\r\n"},
                                                {"taken", "second\r\n"}}));
  EXPECT_EQ(files.StoredName(), "SMITH-2.APP");

  // Under another name the session's earlier file goes.
  ASSERT_FALSE(Store(files, "Jones.APP", "fourth"));
  EXPECT_EQ(folder.Entries(),
            (std::map<std::string, std::string>{{"SMITH.APP", "another caller\r\n"},
                                                {"JONES.APP", "fourth\r\n"},
                                                {"taken", "second\r\n"}}));
}

// Writes a file of the test's own into the folder, as the coordinator or another program would.
void PutFile(const TempDirectory& folder, const std::string& name, const std::string& text) {
  std::FILE* file = std::fopen((folder.path() + "/" + name).c_str(), "w");
  ASSERT_NE(file, nullptr) << name;
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

// The coordinator removes the session's handled file, and another caller's file of the same
// name comes in at once, often on the freed inode: the session's next confirmation stores a
// file of its own and touches no other, under the same last name or another.
TEST(IntakeFilesTest, AfterTheCoordinatorTookTheFileAwayNoOtherFileIsTouched) {
  for (int round = 0; round < 10; ++round) {
    for (const char* again : {"Smith.APP", "Jones.APP"}) {
      SCOPED_TRACE(std::string(again) + " in round " + std::to_string(round));
      const TempDirectory folder;
      IntakeFiles files(folder.path());
      ASSERT_FALSE(Store(files, "Smith.APP", "first"));
      ASSERT_EQ(::unlink((folder.path() + "/SMITH.APP").c_str()), 0);
      {
        IntakeFiles other(folder.path());
        ASSERT_FALSE(Store(other, "Smith.APP", "another caller"));
      }
      ASSERT_FALSE(Store(files, again, "second"));
      const std::string mine = files.StoredName().value_or("");
      EXPECT_EQ(folder.Entries(), (std::map<std::string, std::string>{
                                      {"SMITH.APP", "another caller\r\n"}, {mine, "second\r\n"}}));
      EXPECT_NE(mine, "SMITH.APP");
    }
  }
}

TEST(IntakeFilesTest, ASessionLeavesOneApplicationHoweverOftenItConfirms) {
  const TempDirectory folder;
  IntakeFiles files(folder.path());
  for (const char* name : {"Smith.APP", "Jones.APP", "Smith.APP", "Brown.APP", "Brown.APP"}) {
    ASSERT_FALSE(Store(files, name, name));
  }
  EXPECT_EQ(folder.Entries(), (std::map<std::string, std::string>{{"BROWN.APP", "Brown.APP\r\n"}}));
  EXPECT_EQ(files.StoredCount(), 5);
}

TEST(IntakeFilesTest, EveryVariantTakenStillLeavesAFreeName) {
  const TempDirectory folder;
  constexpr int kTaken = 10000;
  for (int n = 1; n <= kTaken; ++n) PutFile(folder, NameVariant("VICTIM.APP", n), "planted");
  IntakeFiles files(folder.path(), {.most_applications = 2 * kTaken});
  ASSERT_EQ(CauseOf(Store(files, "Victim.APP", "the real one")), "");
  EXPECT_EQ(files.StoredName(), "VICTIM-10001.APP");
  EXPECT_EQ(test_support::ReadFileBytes(folder.path() + "/VICTIM-10001.APP"), "the real one\r\n");
}

// The folder's bounds, checked at the start of a session and at each confirmation: the cause
// names the folder and the option, and nothing is stored.
TEST(IntakeFilesTest, AFolderAtItsBoundsTakesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    IntakeLimits limits;
    int files_before;
    console::ErrorCode code;
    const char* cause;
  };
  const Case cases[] = {
      {"as many applications as it takes",
       {.most_applications = 3, .keep_free_bytes = 0},
       3,
       console::ErrorCode::kTooManyFiles,
       "holds 3 applications, the most it takes "
       "(--max-applications 3)"},
      {"less free space than it keeps",
       {.most_applications = 1000, .keep_free_bytes = std::uint64_t{1} << 60},
       0,
       console::ErrorCode::kDiskFull,
       "free, and keeps 1099511627776 MiB free (--keep-free)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDirectory folder;
    PutFile(folder, ".kelvor-intake", "");
    PutFile(folder, "notes.txt", "not an application");
    for (int n = 0; n < c.files_before; ++n) PutFile(folder, "A" + std::to_string(n) + ".APP", "");
    const auto before = folder.Entries();
    IntakeFiles files(folder.path(), c.limits);
    const auto refused = files.CheckCanTake();
    EXPECT_EQ(CodeOf(refused), c.code);
    const std::string cause = CauseOf(refused);
    EXPECT_NE(cause.find("the intake folder " + folder.path() + " "), std::string::npos) << cause;
    EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    EXPECT_EQ(CodeOf(Store(files, "Smith.APP", "refused")), c.code);
    EXPECT_EQ(folder.Entries(), before);
    EXPECT_EQ(files.StoredName(), std::nullopt);
  }
  // One short of the most: the session stores, and may confirm again in place of its own.
  const TempDirectory folder;
  PutFile(folder, "A.APP", "");
  IntakeFiles files(folder.path(), {.most_applications = 2, .keep_free_bytes = 0});
  EXPECT_EQ(CauseOf(files.CheckCanTake()), "");
  ASSERT_EQ(CauseOf(Store(files, "Smith.APP", "first")), "");
  EXPECT_EQ(CodeOf(files.CheckCanTake()), console::ErrorCode::kTooManyFiles);
  EXPECT_EQ(CauseOf(Store(files, "Smith.APP", "second")), "");
  EXPECT_EQ(CauseOf(Store(files, "Jones.APP", "third")), "");
  EXPECT_EQ(folder.Entries(),
            (std::map<std::string, std::string>{{"A.APP", ""}, {"JONES.APP", "third\r\n"}}));
}

TEST(IntakeFilesTest, AFolderThatCannotBeUsedSaysWhichAndWhy) {
  const TempDirectory parent;
  PutFile(parent, "plain-file", "");
  struct Case {
    std::string folder;
    console::ErrorCode code;
    const char* why;
  };
  const Case cases[] = {
      {parent.path() + "/missing", console::ErrorCode::kPathNotFound, "No such file or directory"},
      {parent.path() + "/plain-file", console::ErrorCode::kPathNotFound, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    IntakeFiles files(c.folder);
    const auto refused = files.CheckCanTake();
    EXPECT_EQ(CodeOf(refused), c.code);
    EXPECT_EQ(CauseOf(refused), "cannot take applications into " + c.folder + ": " + c.why);
    EXPECT_EQ(CodeOf(Store(files, "Smith.APP", "x")), c.code);
  }
}

TEST(IntakeFilesTest, TheReceiptIsTheStoredFilesOwn) {
  const TempDirectory folder;
  IntakeFiles files(folder.path());
  EXPECT_EQ(files.StoredReceipt(), std::nullopt);
  ASSERT_FALSE(Store(files, "Smith.APP", "first"));
  EXPECT_EQ(files.StoredReceipt(), form::ReceiptCode("first\r\n"));
  ASSERT_FALSE(Store(files, "Smith.APP", "second"));
  EXPECT_EQ(files.StoredReceipt(), form::ReceiptCode("second\r\n"));
}

TEST(ReceiptCodeTest, EightDigitsOfTheFilesBytesThatTellOfNothingElse) {
  const std::string fixture = test_support::ReadFixture("SMITH.APP");
  const std::string code = form::ReceiptCode(fixture);
  // The same on every machine and in every version: a caller quotes it months later.
  EXPECT_EQ(code, "5NFZ-CQWS");
  EXPECT_EQ(form::ReceiptCode(""), "SFS9-SS44");
  std::set<std::string> codes = {code};
  std::string changed = fixture;
  for (std::size_t at = 0; at < changed.size(); at += 97) {
    changed[at] ^= 1;
    codes.insert(form::ReceiptCode(changed));
  }
  EXPECT_EQ(codes.size(), 1 + (fixture.size() + 96) / 97) << "one byte changed: another code";
  for (const std::string& each : codes) {
    ASSERT_EQ(each.size(), 9u);
    EXPECT_EQ(each[4], '-');
    EXPECT_EQ(each.find_first_not_of("0123456789ABCDEFGHJKMNPQRSTVWXYZ-"), std::string::npos);
  }
}

TEST(IntakeFilesTest, AFileIsWholeBeforeItHasANameWithEitherKindOfNewFile) {
  for (const devices::NewFiles how :
       {devices::NewFiles::kUnnamedWhereAllowed, devices::NewFiles::kNamed}) {
    const TempDirectory folder;
    {
      IntakeFiles files(folder.path(), {}, how);
      ASSERT_FALSE(files.Open(1, "Smith.APP"));
      ASSERT_FALSE(files.Write(1, "half", false));
      EXPECT_TRUE(folder.Entries().empty() || how == devices::NewFiles::kNamed);
      for (const auto& [name, text] : folder.Entries()) {
        EXPECT_EQ(name.front(), '.') << "only a hidden name while it is written";
      }
    }
    EXPECT_TRUE(folder.Entries().empty()) << "a session that ends unfinished leaves nothing";

    // A name another file has is left to it with named new files too.
    std::FILE* other = std::fopen((folder.path() + "/SMITH.APP").c_str(), "w");
    ASSERT_NE(other, nullptr);
    std::fputs("theirs", other);
    std::fclose(other);
    IntakeFiles files(folder.path(), {}, how);
    ASSERT_FALSE(Store(files, "Smith.APP", "mine"));
    EXPECT_EQ(folder.Entries(), (std::map<std::string, std::string>{{"SMITH.APP", "theirs"},
                                                                    {"SMITH-2.APP", "mine\r\n"}}));
    struct stat status {};
    ASSERT_EQ(::stat((folder.path() + "/SMITH-2.APP").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u & ~0022u);
  }
}

TEST(ApplicationLogTest, OneLineOfUtf8WithWhatWasTypedQuoted) {
  EXPECT_EQ(ApplicationLogLine({.file = "SMITH-2.APP",
                                .receipt = "7KQ3-9XMA",
                                .applicant = "John Smith",
                                .bbs = "The Night Owl",
                                .time = 1798207416,
                                .node = std::nullopt}),
            "application SMITH-2.APP, receipt 7KQ3-9XMA, from \"John Smith\", BBS \"The Night "
            "Owl\", at 2026-12-25T14:03:36Z");
  // A door's caller: the BBS's node.
  EXPECT_EQ(ApplicationLogLine({.file = "SMITH.APP",
                                .receipt = "5NFZ-CQWS",
                                .applicant = "John Smith",
                                .bbs = "",
                                .time = 1798207416,
                                .node = 3}),
            "application SMITH.APP, receipt 5NFZ-CQWS, from \"John Smith\", BBS \"\", at "
            "2026-12-25T14:03:36Z on node 3");
  // Code page 437 letters as UTF-8; a quote cannot end the quoted text early, a control byte
  // cannot start a line of its own.
  EXPECT_EQ(ApplicationLogLine({.file = "M\x81LLER.APP",
                                .receipt = "0000-0000",
                                .applicant = "J\x82r\"me\n",
                                .bbs = "\x1b[2J",
                                .time = 0,
                                .node = std::nullopt}),
            "application M\xc3\xbcLLER.APP, receipt 0000-0000, from \"J\xc3\xa9r'me\xe2\x97\x99\", "
            "BBS \"\xe2\x86\x90[2J\", at 1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace kelvor::online
