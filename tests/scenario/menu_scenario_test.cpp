#include <gtest/gtest.h>

#include "console/console.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/screen_text.h"

namespace kelvor {
namespace {

TEST(MenuScenarioTest, Placeholder) {
  testing::ScriptedHost host;
  console::Console console(host);
  EXPECT_THROW(shell::RunProgram(console, shell::NetworkSettings{}), testing::ScriptEnded);
  EXPECT_EQ(testing::TextAt(console.screen(), 2, 5, 17), " Enter Your Info ");
}

}  // namespace
}  // namespace kelvor
