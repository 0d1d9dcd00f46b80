#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/online_service_files.h"
#include "support/temp_directory.h"

// The online package's configurations: what the coordinators' guide shows is what the package
// installs (and what the tests run), and systemd takes the units as they are.
namespace kelvor::test_support {
namespace {

// The guide is written for the example network's program, and shows its files whole, each
// after a line naming where the package installs it.
struct GuideBlock {
  const char* installed_path;
  const char* file;  // in the folder made for kelvor-tamaracknet
};
constexpr GuideBlock kGuideBlocks[] = {
    {"/lib/systemd/system/kelvor-tamaracknet-telnet.socket", "kelvor-tamaracknet-telnet.socket"},
    {"/lib/systemd/system/kelvor-tamaracknet-telnet@.service",
     "kelvor-tamaracknet-telnet@.service"},
    {"/etc/kelvor-tamaracknet/sshd.conf", "sshd.conf"},
    {"/lib/systemd/system/kelvor-tamaracknet-web.service", "kelvor-tamaracknet-web.service"},
    {"/lib/systemd/system/kelvor-tamaracknet-notify.path", "kelvor-tamaracknet-notify.path"},
    {"/lib/systemd/system/kelvor-tamaracknet-notify.service", "kelvor-tamaracknet-notify.service"},
    {"/usr/libexec/kelvor-tamaracknet/online-login", "online-login"},
};

TEST(OnlineServiceFilesTest, TheGuideShowsEachFileWhole) {
  const std::string guide = ReadFileBytes(KELVOR_COORDINATORS_GUIDE);
  for (const GuideBlock& shown : kGuideBlocks) {
    const std::string marker = std::string("<!-- The block below is ") + shown.installed_path + ";";
    const std::size_t at = guide.find(marker);
    ASSERT_NE(at, std::string::npos) << "the guide shows no block for " << shown.installed_path;
    const std::size_t block = guide.find("```\n", at);
    ASSERT_NE(block, std::string::npos);
    const std::size_t start = block + 4;
    const std::size_t end = guide.find("```\n", start);
    EXPECT_EQ(guide.substr(start, end - start),
              ReadFileBytes(std::string(KELVOR_EXAMPLE_ONLINE_FILES) + "/" + shown.file))
        << "the guide's block for " << shown.installed_path << " is not the installed file";
  }
}

// Every unit as installed, but with the program the tests built in place of /usr/bin/kelvor
// (systemd-analyze checks that each command it would run is there).
TEST(OnlineServiceFilesTest, SystemdTakesTheUnits) {
  const TempDirectory units;
  // --man=no: the program's man page is installed with the package, not here.
  std::vector<std::string> arguments = {"verify", "--man=no"};
  for (const char* name : {"kelvor-telnet.socket", "kelvor-telnet@.service", "kelvor-web.service",
                           "kelvor-notify.path", "kelvor-notify.service"}) {
    std::string text = OnlineFile(name);
    for (std::size_t at = text.find("/usr/bin/kelvor "); at != std::string::npos;
         at = text.find("/usr/bin/kelvor ", at + 1)) {
      text.replace(at, 15, KELVOR_BINARY);
    }
    const std::string path = units.path() + "/" + name;
    std::ofstream(path) << text;
    arguments.push_back(path);
  }
  const CommandResult verified = RunCommand("/usr/bin/systemd-analyze", arguments);
  EXPECT_EQ(verified.status, (ExitStatus{.exited = true, .code = 0}))
      << verified.standard_output << verified.standard_error;
  EXPECT_EQ(verified.standard_error, "") << "systemd-analyze has something to say";
}

// Nothing of the service is switched on with the package: each unit only says where it
// would be wanted, and the web terminal speaks plain HTTP on the loopback alone, for the web
// server in front that does the TLS, with a short idle end for the pages nobody types in.
TEST(OnlineServiceFilesTest, TheWebServiceListensOnTheLoopbackForAProxy) {
  const std::vector<std::string> arguments = WebTerminalArguments();
  const auto has = [&](const std::string& word) {
    return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
  };
  EXPECT_TRUE(has("--localhost-only"));
  EXPECT_TRUE(has("--disable-ssl"));
  EXPECT_TRUE(
      has("--service=/:kelvor:kelvor:/var/lib/kelvor/intake:/usr/bin/kelvor --intake "
          "/var/lib/kelvor/intake --idle 5"))
      << "the program alone in its online mode, as its own account";
}

}  // namespace
}  // namespace kelvor::test_support
