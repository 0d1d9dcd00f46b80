#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "online/online_service.h"
#include "support/applicant_values.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"

// A caller applies with a real client through the package's configuration for each
// transport: the screens are the program's, the application arrives in the intake folder.
namespace kelvor::test_support {
namespace {

class ApplyOnlineTest : public ::testing::TestWithParam<Transport> {};

TEST_P(ApplyOnlineTest, ACallerApplies) {
  if (const std::string why = NotServedHere(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  OnlineService service(GetParam(), intake.path());
  ProgramOnTerminal caller(service.Caller());
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0)) << service.Log();
  const TypedKeys form = Form(kSmithValues);
  caller.Send(form.Bytes(WireCharset::kUtf8));
  ASSERT_TRUE(caller.ShowsModel(RunScenario(form.PcKeys()).screen, 0));
  caller.Send("Y" + TypedKeys::Named("Right Right Enter").Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(caller.session().WaitForExit(std::chrono::seconds(10)).has_value())
      << "the caller's client goes on after the program ended";
  EXPECT_EQ(intake.Entries(),
            (std::map<std::string, std::string>{{"SMITH.APP", ReadFixture("SMITH.APP")}}));
}

INSTANTIATE_TEST_SUITE_P(TelnetAndSsh, ApplyOnlineTest,
                         ::testing::Values(Transport::kTelnet, Transport::kSsh),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace kelvor::test_support
