#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/end_checks.h"
#include "e2e/print_setting.h"
#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/cups_server.h"
#include "support/program_on_terminal.h"
#include "support/scratch_tmpfs.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// An error that ends the built program: only its number on the screen, then, once the
// terminal is the user's again, one line on the standard error with its cause in words.
namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

TypedKeys WriteSmithApplication() {
  TypedKeys keys = TypedKeys::Named("Enter");
  for (const std::string& value : kSmithValues) {
    keys = keys + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  return keys + TypedKeys::Text("Y");
}

TypedKeys PrintEchoList() {
  return TypedKeys::Named("Right Down Enter");
}

// Where a case's program runs: its directory, and what the case did to it.
struct Setting {
  std::string directory;         // the program's current directory
  std::string why_skipped = {};  // not empty: the case cannot be set up here
  std::vector<std::string> environment = {};
  std::string server = {};  // the print server the program is given
  // Done once the program runs (the directory it stands in removed, for one).
  std::function<void()> after_start = [] {};
};

// What a case set up that must last while the program runs: its mount, its print server.
struct Surroundings {
  std::optional<ScratchTmpfs> disk;
  std::optional<DeadServers> dead_servers;
  std::optional<CupsServer> server;
};

struct CauseCase {
  const char* name;
  // Sets up the program's surroundings in the test's own directory (base).
  std::function<Setting(const std::string& base, Surroundings& held)> set_up;
  std::function<TypedKeys()> keys;
  int error;
  // The line's cause, {base} standing for the test's directory and {server} for the print
  // server; with `prefix` only its start (the rest is the server's own words).
  std::string cause;
  bool prefix = false;
};

std::ostream& operator<<(std::ostream& out, const CauseCase& c) {
  return out << c.name;
}

std::string Replaced(std::string text, const std::string& token, const std::string& value) {
  for (std::size_t at; (at = text.find(token)) != std::string::npos;) {
    text.replace(at, token.size(), value);
  }
  return text;
}

Setting OnScratchDisk(const std::string& base, Surroundings& held, const std::string& options,
                      const std::function<void(ScratchTmpfs&, const std::string&)>& then) {
  const std::string disk = base + "/DISK";
  held.disk.emplace(disk, options);
  if (!held.disk->mounted()) return {.directory = base, .why_skipped = held.disk->why_not()};
  then(*held.disk, disk);
  return {.directory = disk};
}

Setting WithPrintServer(const std::string& base, const std::string& server) {
  return {.directory = base, .environment = {"CUPS_SERVER=" + server}, .server = server};
}

std::vector<CauseCase> CauseCases() {
  return {
      {.name = "ReadOnlyDisk",
       .set_up =
           [](const std::string& base, Surroundings& held) {
             return OnScratchDisk(
                 base, held, "size=64k",
                 [](ScratchTmpfs& disk, const std::string&) { EXPECT_TRUE(disk.MakeReadOnly()); });
           },
       .keys = WriteSmithApplication,
       .error = 70,
       .cause = "cannot create {base}/DISK/SMITH.APP: Read-only file system"},
      {.name = "FullDisk",
       .set_up =
           [](const std::string& base, Surroundings& held) {
             return OnScratchDisk(
                 base, held, "size=64k",
                 [](ScratchTmpfs&, const std::string& disk) { FillDisk(disk + "/FILLER"); });
           },
       .keys = WriteSmithApplication,
       .error = 61,
       .cause = "cannot write {base}/DISK/SMITH.APP: No space left on device"},
      {.name = "NameTakenByADirectory",
       .set_up =
           [](const std::string& base, Surroundings&) {
             fs::create_directory(base + "/SMITH.APP");
             return Setting{.directory = base};
           },
       .keys = WriteSmithApplication,
       .error = 75,
       .cause = "cannot create {base}/SMITH.APP: the name is taken by something that is not a "
                "regular file"},
      // A directory that is gone has no path to name.
      {.name = "CurrentDirectoryRemoved",
       .set_up =
           [](const std::string& base, Surroundings&) {
             const std::string gone = base + "/GONE";
             fs::create_directory(gone);
             return Setting{.directory = gone, .after_start = [gone] { fs::remove(gone); }};
           },
       .keys = WriteSmithApplication,
       .error = 76,
       .cause = "cannot create SMITH.APP: No such file or directory"},
      {.name = "NoPrintServer",
       .set_up =
           [](const std::string& base, Surroundings& held) {
             held.dead_servers.emplace();
             return WithPrintServer(base, held.dead_servers->missing());
           },
       .keys = PrintEchoList,
       .error = 68,
       .cause = "no print server answers at {server}"},
      {.name = "NoDefaultPrinter",
       .set_up =
           [](const std::string& base, Surroundings& held) {
             held.server.emplace();
             return WithPrintServer(base, held.server->socket_path());
           },
       .keys = PrintEchoList,
       .error = 68,
       .cause = "no default printer is set up: the print server at {server} says \"",
       .prefix = true},
  };
}

std::string ShownRow(const VtermScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen::kColumns; ++column) text += screen.TextAt(row, column);
  return text;
}

class FatalErrorCauseTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(FatalErrorCauseTest, TheNumberOnTheScreenAndTheCauseOnStandardErrorAfterIt) {
  const CauseCase& c = GetParam();
  const TempDirectory base;
  Surroundings held;
  const Setting setting = c.set_up(base.path(), held);
  if (!setting.why_skipped.empty()) GTEST_SKIP() << setting.why_skipped;

  PtyOptions options;
  options.working_directory = setting.directory;
  options.extra_environment = setting.environment;
  ProgramOnTerminal run(options);
  ASSERT_TRUE(run.WaitFor([](const VtermScreen& screen) {
    return ShownRow(screen, 2).find("Exit") != std::string::npos;
  })) << "the main screen";
  setting.after_start();
  run.Send(c.keys().Bytes(WireCharset::kUtf8));
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  ExpectSameModes(run.session().ModesAtStart(), run.session().CurrentModes());

  // The screen's report says the number alone.
  const std::string report = "Unexpected error code  " + std::to_string(c.error) + " at  0";
  bool reported = false;
  for (int row = 1; row <= screen::kRows; ++row) {
    reported = reported || ShownRow(run.screen(), row).starts_with(report);
  }
  EXPECT_TRUE(reported) << "no row starts with \"" << report << "\"";

  // The cause is the last thing written, after every sequence that gives the terminal back.
  const std::string output = run.session().output();
  const std::size_t line = output.rfind("kelvor: error ");
  ASSERT_NE(line, std::string::npos) << output;
  const std::string said = output.substr(line);
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  const std::string expected =
      "kelvor: error " + std::to_string(c.error) + ": " +
      Replaced(Replaced(c.cause, "{base}", base.path()), "{server}", setting.server);
  if (c.prefix) {
    EXPECT_TRUE(said.starts_with(expected)) << said;
    EXPECT_TRUE(said.ends_with("\"\r\n")) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  } else {
    EXPECT_EQ(said, expected + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, FatalErrorCauseTest, ::testing::ValuesIn(CauseCases()),
                         [](const ::testing::TestParamInfo<CauseCase>& test_info) {
                           return std::string(test_info.param.name);
                         });

}  // namespace
}  // namespace kelvor::test_support
