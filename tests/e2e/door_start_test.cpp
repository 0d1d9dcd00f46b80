#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/door/door_caller.h"
#include "support/command_run.h"
#include "support/temp_directory.h"

// The built program started as a door for a caller it cannot serve: a drop file it cannot
// take, a terminal without ANSI. One line says why, and the status says it did not run.
namespace kelvor::test_support {
namespace {

std::string DropFile(const std::string& name) {
  return std::string(KELVOR_FIXTURES_DIR) + "/drop_files/" + name;
}

TEST(DoorStartTest, ACallerTheDoorCannotServeGetsOneLineAndStatusOne) {
  const TempDirectory intake;
  struct Case {
    std::string drop_file;
    std::string standard_output;
    std::string standard_error;
  };
  const Case cases[] = {
      {intake.path() + "/none.sys", "",
       "kelvor: cannot read the drop file " + intake.path() +
           "/none.sys: No such file or directory\n"},
      {DropFile("short.door32.sys"), "",
       "kelvor: the drop file " + DropFile("short.door32.sys") +
           " cannot be taken: it has 8 lines, and a DOOR32.SYS has 11\n"},
      {DropFile("ascii.door32.sys"), std::string(door::kNoAnsiNotice), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop_file);
    const CommandResult run =
        RunCommand(KELVOR_BINARY, {"--intake", intake.path(), "--door", c.drop_file});
    EXPECT_EQ(run.status, (ExitStatus{.exited = true, .code = 1}));
    EXPECT_EQ(run.standard_output, c.standard_output);
    EXPECT_EQ(run.standard_error, c.standard_error);
    EXPECT_TRUE(intake.Entries().empty());
  }
}

}  // namespace
}  // namespace kelvor::test_support
