#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "e2e/end_checks.h"
#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// Who may read the application file the built program writes.
namespace kelvor::test_support {
namespace {

struct FileModeCase {
  const char* name;
  std::optional<mode_t> earlier_mode;  // the mode of a SMITH.APP already there, if any
  mode_t umask;
  mode_t written_mode;
};

void PrintTo(const FileModeCase& c, std::ostream* out) {
  *out << c.name;
}

class ApplicationFileModeTest : public ::testing::TestWithParam<FileModeCase> {};

// A replaced file keeps its mode (and its owner and group, which root may give); a new one
// gets what the umask leaves of 0666.
TEST_P(ApplicationFileModeTest, TheWrittenFileHasTheModeItShould) {
  const FileModeCase& c = GetParam();
  const TempDirectory directory;
  const std::string path = directory.path() + "/SMITH.APP";
  const bool may_give_owner = ::geteuid() == 0;
  const uid_t owner = may_give_owner ? 4321 : ::geteuid();
  const gid_t group = may_give_owner ? 8765 : ::getegid();
  if (c.earlier_mode) {
    std::ofstream(path) << "an earlier application\r\n";
    ASSERT_EQ(::chmod(path.c_str(), *c.earlier_mode), 0);
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  }
  const mode_t previous_umask = ::umask(c.umask);  // the program's, from the test's
  PtyOptions options;
  options.working_directory = directory.path();
  ProgramOnTerminal run(options);
  ::umask(previous_umask);
  ASSERT_TRUE(run.ShowsModel(RunScenario({}).screen, 0));

  TypedKeys form = TypedKeys::Named("Enter");
  for (const std::string& value : kSmithValues) {
    form = form + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  run.Send(form.Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(run.ShowsModel(RunScenario(form.PcKeys()).screen, 0)) << "at the confirmation";
  run.Send("Y" + TypedKeys::Named("Left Enter").Bytes(WireCharset::kUtf8));
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_EQ(status, (ExitStatus{.exited = true, .code = 0}));

  struct stat written {};
  ASSERT_EQ(::stat(path.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, c.written_mode) << std::oct << (written.st_mode & 07777);
  if (c.earlier_mode) {
    EXPECT_EQ(written.st_uid, owner);
    EXPECT_EQ(written.st_gid, group);
  }
  EXPECT_EQ(ReadFileBytes(path), ReadFixture("SMITH.APP"));
  EXPECT_EQ(directory.Entries().size(), 1u) << "something beside SMITH.APP";
}

INSTANTIATE_TEST_SUITE_P(
    EarlierFileOrNone, ApplicationFileModeTest,
    ::testing::Values(FileModeCase{"PrivateKeptPrivate", 0600, 022, 0600},
                      FileModeCase{"GroupReadableKept", 0640, 077, 0640},
                      FileModeCase{"NewUnderUmask022", std::nullopt, 022, 0644},
                      FileModeCase{"NewUnderUmask077", std::nullopt, 077, 0600}),
    [](const ::testing::TestParamInfo<FileModeCase>& test_info) {
      return std::string(test_info.param.name);
    });

}  // namespace
}  // namespace kelvor::test_support
