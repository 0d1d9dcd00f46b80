#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "send_run.h"
#include "support/emulation.h"

// `--packet OUT.PKT` on the file system: made as the program makes every file (the umask, the
// replaced file's mode, nothing left behind), replacing only a regular file other than the
// application, and failing with one line where the file cannot be written.
namespace kelvor::test_support {
namespace {

// The built program run by a shell that first sets something of the process up ("umask 077",
// "ulimit -f 0"), then is the program.
CommandResult RunSendAfter(const std::string& shell_setup, std::vector<std::string> arguments) {
  std::vector<std::string> shell = {"-c", shell_setup + "; exec \"$0\" \"$@\"",
                                    KELVOR_EXAMPLE_BINARY};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return RunSend("/bin/sh", shell);
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

struct PacketCase {
  const char* name;
  // Sets the directory up (the application is SMITH.APP there) and gives the --packet path.
  std::function<std::string(const std::string& directory)> prepare;
  std::string shell_setup;
  int status;
  std::string line;  // the last line after the program's name; {path} for the path; a regex
  // The directory's entries afterwards, SMITH.APP aside; a file's bytes "{packet}" for the
  // packet the program wrote.
  std::map<std::string, std::string> after;
  mode_t mode = 0;  // the packet's permission bits, where it was written
};

std::ostream& operator<<(std::ostream& out, const PacketCase& c) {
  return out << c.name;
}

class PacketFileTest : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketFileTest, WritesOnlyWhereItMayAndLeavesNothingBehind) {
  const PacketCase& c = GetParam();
  if (c.shell_setup.starts_with("ulimit -f")) {
    if (const std::string why = NotUnderEmulator("a file size limit ends the emulator itself");
        !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  TempDirectory directory;
  const std::string application = directory.path() + "/SMITH.APP";
  { std::ofstream(application, std::ios::binary) << SmithApplication(); }
  const std::string packet = c.prepare(directory.path());
  const CommandResult run =
      RunSendAfter(c.shell_setup, {"--send", application, "--packet", packet});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = c.status})) << run.standard_error;
  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_EQ(lines.size(), 1U) << run.standard_error;
  const std::string line = std::regex_replace(c.line, std::regex("\\{path\\}"), packet);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("kelvor_example: " + line))) << lines[0];

  std::map<std::string, std::string> entries = Entries(directory.path());
  EXPECT_EQ(entries["SMITH.APP"], SmithApplication()) << "the application is never touched";
  entries.erase("SMITH.APP");
  struct stat status {};
  if (lstat(packet.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) {
    EXPECT_EQ(status.st_rdev, makedev(1, 3)) << "the device node is still there";
    entries.erase("OUT.PKT");
  }
  std::map<std::string, std::string> expected = c.after;
  for (auto& [name, bytes] : expected) {
    if (bytes == "{packet}") {
      ASSERT_TRUE(entries.contains(name));
      EXPECT_EQ(entries[name].substr(0, 2), "\x0F\x27") << "a packet from node 9999";
      bytes = entries[name];
      EXPECT_EQ(ModeOf(directory.path() + "/" + name) & 07777, c.mode);
    }
  }
  EXPECT_EQ(entries, expected);
}

const std::string kWrote =
    "wrote {path} \\(\\d+ bytes\\): the application as netmail from 1:3941/9999 to Odile "
    "Brännström at 1:3941/17";
const std::string kNotAFile =
    "--packet: {path} is not a regular file: only a file is replaced, never a directory, a "
    "device, a pipe or a link";

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketFileTest,
    ::testing::Values(
        PacketCase{"NewFileTakesTheUmask",
                   [](const std::string& d) { return d + "/OUT.PKT"; },
                   "umask 077",
                   0,
                   kWrote,
                   {{"OUT.PKT", "{packet}"}},
                   0600},
        PacketCase{"ReplacedFileKeepsItsMode",
                   [](const std::string& d) {
                     { std::ofstream(d + "/OUT.PKT") << "old"; }
                     chmod((d + "/OUT.PKT").c_str(), 0640);
                     return d + "/OUT.PKT";
                   },
                   "umask 022",
                   0,
                   kWrote,
                   {{"OUT.PKT", "{packet}"}},
                   0640},
        PacketCase{"LeftoverOfAKilledWriteIsRemoved",
                   [](const std::string& d) {
                     const std::string leftover = d + "/.OUT.PKT.kelvor-Ab3dE9";
                     { std::ofstream(leftover) << "half"; }
                     const timespec old[2] = {{std::time(nullptr) - 3600, 0},
                                              {std::time(nullptr) - 3600, 0}};
                     utimensat(AT_FDCWD, leftover.c_str(), old, 0);
                     return d + "/OUT.PKT";
                   },
                   "umask 022",
                   0,
                   kWrote,
                   {{"OUT.PKT", "{packet}"}},
                   0644},
        PacketCase{"FileSizeLimit",
                   [](const std::string& d) {
                     { std::ofstream(d + "/OUT.PKT") << "old"; }
                     return d + "/OUT.PKT";
                   },
                   "ulimit -f 0",
                   1,
                   "cannot write {path}: File too large",
                   {{"OUT.PKT", "old"}}},
        PacketCase{"TheApplicationItself",
                   [](const std::string& d) { return d + "/SMITH.APP"; },
                   "true",
                   2,
                   "--packet: {path} is the application file being sent: name another file",
                   {}},
        PacketCase{"AnotherNameOfTheApplication",
                   [](const std::string& d) {
                     link((d + "/SMITH.APP").c_str(), (d + "/OUT.PKT").c_str());
                     return d + "/OUT.PKT";
                   },
                   "true",
                   2,
                   "--packet: {path} is the application file being sent: name another file",
                   {{"OUT.PKT", SmithApplication()}}},
        PacketCase{"SymbolicLinkToTheApplication",
                   [](const std::string& d) {
                     symlink("SMITH.APP", (d + "/OUT.PKT").c_str());
                     return d + "/OUT.PKT";
                   },
                   "true",
                   2,
                   kNotAFile,
                   {{"OUT.PKT", "<symlink to SMITH.APP>"}}},
        PacketCase{"Pipe",
                   [](const std::string& d) {
                     mkfifo((d + "/OUT.PKT").c_str(), 0644);
                     return d + "/OUT.PKT";
                   },
                   "true",
                   2,
                   kNotAFile,
                   {{"OUT.PKT", "<fifo>"}}},
        PacketCase{"Directory",
                   [](const std::string& d) {
                     mkdir((d + "/OUT.PKT").c_str(), 0755);
                     return d + "/OUT.PKT";
                   },
                   "true",
                   2,
                   kNotAFile,
                   {{"OUT.PKT", "<directory>"}}},
        // A device node of the test's own where it may make one (as root, who could replace
        // /dev/null itself); /dev/null, which no one else may replace, otherwise.
        PacketCase{"DeviceNode",
                   [](const std::string& d) {
                     const std::string node = d + "/OUT.PKT";
                     return mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                                ? node
                                : std::string("/dev/null");
                   },
                   "true",
                   2,
                   kNotAFile,
                   {}},
        PacketCase{"ReadOnlyFile",
                   [](const std::string& d) {
                     { std::ofstream(d + "/OUT.PKT") << "old"; }
                     chmod((d + "/OUT.PKT").c_str(), 0444);
                     return d + "/OUT.PKT";
                   },
                   "true",
                   geteuid() == 0 ? 0 : 1,
                   geteuid() == 0 ? kWrote : "cannot write {path}: Permission denied",
                   {{"OUT.PKT", geteuid() == 0 ? "{packet}" : "old"}},
                   0444}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor::test_support
