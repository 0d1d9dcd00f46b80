#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/ssh_server.h"
#include "support/temp_directory.h"

// A caller applies through the package's sshd snippet with a real ssh client.
namespace kelvor::test_support {
namespace {

TypedKeys Form(const std::vector<std::string>& values) {
  TypedKeys form = TypedKeys::Named("Enter");
  for (const std::string& value : values) {
    form = form + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  return form;
}

TEST(SshApplyTest, ACallerApplies) {
  const TempDirectory intake;
  SshServer server({.intake = intake.path()});
  ProgramOnTerminal caller(server.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0)) << server.Log() << caller.session().output();
  const TypedKeys form = Form(kSmithValues);
  caller.Send(form.Bytes(WireCharset::Utf8));
  ASSERT_TRUE(caller.ShowsModel(RunScenario(form.PcKeys()).screen, 0));
  caller.Send("Y" + TypedKeys::Named("Right Right Enter").Bytes(WireCharset::Utf8));
  const std::optional<ExitStatus> status = caller.session().WaitForExit(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value()) << caller.session().output();
  EXPECT_EQ(intake.Entries(), (std::map<std::string, std::string>{{"SMITH.APP", ReadFixture("SMITH.APP")}}));
}

}  // namespace
}  // namespace kelvor::test_support
