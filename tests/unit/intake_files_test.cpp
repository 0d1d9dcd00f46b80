#include "app/online/intake_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/online/application_log.h"
#include "app/online/stored_name.h"
#include "support/temp_directory.h"

// The intake folder's files: names confined and varied, taken with link(2) so that sessions
// side by side never replace each other's, and a session's own file replaced only while it
// is still the one the session stored.
namespace kelvor::online {
namespace {

using test_support::TempDirectory;

base::UniqueFd OpenFolder(const TempDirectory& folder) {
  return base::UniqueFd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// One application through the channels as the Console drives them: nullopt, or the failure.
std::optional<console::RaisedError> Store(IntakeFiles& files, const std::string& name,
                                          const std::string& text) {
  if (const auto error = files.Open(1, name)) return error;
  if (const auto error = files.Write(1, text, true)) return error;
  return files.Close(1);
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
      {"nul .APP", "_nul .APP"},
      {"COM9.APP", "_COM9.APP"},
      {"COM10.APP", "COM10.APP"},
      {"C:\\x.APP", "C__x.APP"},
      {"a\x01\x1f\x7f.APP", "a___.APP"},
      {"\x81"
       "ber.APP",
       "\x81"
       "ber.APP"},
      {"St.John.APP", "St_John.APP"},
      {"no extension", "no extension"},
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
      IntakeFiles files(OpenFolder(folder));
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
  IntakeFiles files(OpenFolder(folder));
  ASSERT_FALSE(Store(files, "Smith.APP", "first"));
  ASSERT_FALSE(Store(files, "Smith.APP", "second"));
  EXPECT_EQ(folder.Entries(), (std::map<std::string, std::string>{{"SMITH.APP", "second\r\n"}}));
  EXPECT_EQ(files.StoredCount(), 2);

  // The coordinator takes the file away and another session stores one of the same name.
  ASSERT_EQ(std::rename((folder.path() + "/SMITH.APP").c_str(), (folder.path() + "/taken").c_str()),
            0);
  {
    IntakeFiles other(OpenFolder(folder));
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

TEST(IntakeFilesTest, AFileIsWholeBeforeItHasANameWithEitherKindOfNewFile) {
  for (const devices::NewFiles how :
       {devices::NewFiles::kUnnamedWhereAllowed, devices::NewFiles::kNamed}) {
    const TempDirectory folder;
    {
      IntakeFiles files(OpenFolder(folder), how);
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
    IntakeFiles files(OpenFolder(folder), how);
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
                                .applicant = "John Smith",
                                .bbs = "The Night Owl",
                                .time = 1798207416,
                                .node = std::nullopt}),
            "application SMITH-2.APP from \"John Smith\", BBS \"The Night Owl\", at "
            "2026-12-25T14:03:36Z");
  // A door's caller: the BBS's node.
  EXPECT_EQ(ApplicationLogLine({.file = "SMITH.APP",
                                .applicant = "John Smith",
                                .bbs = "",
                                .time = 1798207416,
                                .node = 3}),
            "application SMITH.APP from \"John Smith\", BBS \"\", at 2026-12-25T14:03:36Z on "
            "node 3");
  // Code page 437 letters as UTF-8; a quote cannot end the quoted text early, a control byte
  // cannot start a line of its own.
  EXPECT_EQ(ApplicationLogLine({.file = "M\x81LLER.APP",
                                .applicant = "J\x82r\"me\n",
                                .bbs = "\x1b[2J",
                                .time = 0,
                                .node = std::nullopt}),
            "application M\xc3\xbcLLER.APP from \"J\xc3\xa9r'me\xe2\x97\x99\", BBS "
            "\"\xe2\x86\x90[2J\", at 1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace kelvor::online
