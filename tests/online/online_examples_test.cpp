#include <gtest/gtest.h>

#include <string>

#include "support/command_run.h"
#include "support/online_examples.h"
#include "support/temp_directory.h"

// The shipped telnet and SSH configurations: what the coordinators' guide shows is what the
// package installs (and what the tests run), and systemd takes the units as they are.
namespace kelvor::test_support {
namespace {

constexpr const char* kExamples[] = {"kelvor-telnet.socket", "kelvor-telnet@.service",
                                     "kelvor-sshd.conf"};

TEST(OnlineExamplesTest, TheGuideShowsEachExampleWhole) {
  const std::string guide = ReadFileBytes(KELVOR_COORDINATORS_GUIDE);
  for (const char* name : kExamples) {
    const std::string marker = std::string("<!-- The block below is examples/") + name + ";";
    const std::size_t at = guide.find(marker);
    ASSERT_NE(at, std::string::npos) << "the guide shows no block for " << name;
    const std::size_t block = guide.find("```\n", at);
    ASSERT_NE(block, std::string::npos);
    const std::size_t start = block + 4;
    const std::size_t end = guide.find("```\n", start);
    EXPECT_EQ(guide.substr(start, end - start), ExampleFile(name))
        << "the guide's block for " << name << " is not the shipped file";
  }
}

TEST(OnlineExamplesTest, SystemdTakesTheUnits) {
  const std::string folder = KELVOR_ONLINE_EXAMPLES;
  const CommandResult verified =
      RunCommand("/usr/bin/systemd-analyze",
                 {"verify", folder + "/kelvor-telnet.socket", folder + "/kelvor-telnet@.service"});
  EXPECT_EQ(verified.status, (ExitStatus{.exited = true, .code = 0}))
      << verified.standard_output << verified.standard_error;
  EXPECT_EQ(verified.standard_error, "") << "systemd-analyze has something to say";
}

}  // namespace
}  // namespace kelvor::test_support
