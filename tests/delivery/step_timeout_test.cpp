#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line/program_options.h"
#include "app/send/send_application.h"
#include "profile/profile_reader.h"
#include "send_run.h"
#include "support/scripted_binkp_peer.h"

// A side that never answers, at each step a send waits at, also while it sends other things
// without pause: the send gives up once the step's time is over, with one line that says
// where it stood. A side that answers each step just in time meets the bound of the whole
// send. Run in-process with a step of 300 ms, not the program's 30 seconds, so that no test
// waits them out.
namespace kelvor::test_support {
namespace {

constexpr std::chrono::milliseconds kStep{300};

struct SilentCase {
  const char* name;
  std::function<std::pair<std::string, std::shared_ptr<void>>()> peer;
  std::string line;  // the last line after "kelvor: ", {peer} for the endpoint; a regex
  std::chrono::milliseconds step = kStep;
  std::chrono::milliseconds send{300'000};  // the whole send's bound
};

std::ostream& operator<<(std::ostream& out, const SilentCase& c) {
  return out << c.name;
}

template <typename Peer, typename... Arguments>
std::pair<std::string, std::shared_ptr<void>> Make(Arguments... arguments) {
  auto peer = std::make_shared<Peer>(arguments...);
  return {peer->endpoint(), peer};
}

class StepTimeoutTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(StepTimeoutTest, GivesUpAfterTheStepsTimeWithOneLine) {
  const auto [endpoint, keep] = GetParam().peer();
  const network::NetworkProfile profile =
      profile::ReadProfileFolder(std::string(KELVOR_NETWORK_FOLDERS) + "/example").profile;
  std::vector<std::string> lines;
  const send::SendContext context{
      .program = "kelvor",
      .version = command_line::ProgramVersion(),
      .say = [&lines](const std::string& line) { lines.push_back(line); },
      .step_timeout = GetParam().step,
      .send_timeout = GetParam().send,
      .now = std::time(nullptr),
      .serial = 0x1a2b3c4d};
  const auto started = std::chrono::steady_clock::now();
  const int status = send::SendApplication(
      {.application_file = SmithApplicationPath(), .to = endpoint}, profile, context);
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(status, send::kSendFailed);
  ASSERT_FALSE(lines.empty());
  const std::string line = std::regex_replace(GetParam().line, std::regex("\\{peer\\}"), endpoint);
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("kelvor: " + line))) << lines.back();
  // It waited the step (or the send's bound), and not much more: the times are the ones given.
  EXPECT_GE(took, std::min(GetParam().step, GetParam().send));
  EXPECT_LT(took, kSendBound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepTimeoutTest,
    ::testing::Values(
        SilentCase{"NoAnswerToTheConnection", [] { return Make<UnansweringPort>(); },
                   "{peer} did not answer within 300 milliseconds"},
        SilentCase{"SilentAfterConnecting",
                   [] { return Make<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kSilent); },
                   "{peer} did not answer within 300 milliseconds \\(waiting for its address\\)"},
        SilentCase{"NeverSaysItGotTheFile",
                   [] { return Make<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kNeverTakes); },
                   "{peer} did not answer within 300 milliseconds \\(waiting for it to take "
                   "1a2b3c4d\\.pkt\\)"},
        // A flood holds the wait no longer than the step, however long it goes on.
        SilentCase{
            "FloodOfSystemLinesInsteadOfAcceptance",
            [] { return Make<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kFloodsSystemLines); },
            "{peer} did not answer within 300 milliseconds \\(waiting for it to accept "
            "the session\\)"},
        SilentCase{"FloodOfDataInsteadOfTheReceipt",
                   [] { return Make<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kFloodsData); },
                   "{peer} did not answer within 300 milliseconds \\(waiting for it to take "
                   "1a2b3c4d\\.pkt\\)"},
        // Answers 400 ms late each: every step in time, the whole send not (its third
        // answer, the packet's receipt, comes 1200 ms in at the earliest).
        SilentCase{"EachAnswerJustInTime",
                   [] { return Make<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kSlow); },
                   "the send to {peer} did not finish within 1100 milliseconds \\(waiting "
                   "[^)]+\\)",
                   std::chrono::milliseconds(1000), std::chrono::milliseconds(1100)}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor::test_support
