#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "send_run.h"
#include "support/binkd_node.h"
#include "support/scripted_binkp_peer.h"

// Every way a send can fail: one line that says why, a status other than 0, and no hang. The
// other side is a real binkd where one can be brought to the end, a scripted binkp peer where
// not, or nothing at all. A side that never answers is step_timeout_test.cpp's, in-process
// with a short step.
namespace kelvor::test_support {
namespace {

// Someone (or no one) at the other end of a send; kept alive for the run.
struct Peer {
  std::string endpoint;
  std::shared_ptr<void> keep;
};

using Part = ScriptedBinkpPeer::Part;

Peer Scripted(Part part) {
  auto peer = std::make_shared<ScriptedBinkpPeer>(part);
  return {peer->endpoint(), peer};
}

struct FailureCase {
  const char* name;
  std::function<Peer()> peer;
  // The last line after the program's name, {peer} for the peer's endpoint and {pkt} for
  // the packet's name; a regular expression.
  std::string line;
  int status = 1;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.name;
}

// The line as a regular expression: {peer} the endpoint, {pkt} a packet's name, {any} any
// text; everything else as written.
std::string Expected(std::string line, const std::string& endpoint) {
  line = std::regex_replace(line, std::regex("[.()\\[\\]+*?^$|\\\\]"), "\\$&");
  line = std::regex_replace(line, std::regex("\\{peer\\}"), endpoint);
  line = std::regex_replace(line, std::regex("\\{any\\}"), ".+");
  return std::regex_replace(line, std::regex("\\{pkt\\}"), "[0-9a-f]{8}\\.pkt");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

class SendFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SendFailureTest, SaysWhyInOneLineWithAFailingStatus) {
  TempCurrentDirectory here;
  const Peer peer = GetParam().peer();
  const CommandResult run =
      RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", peer.endpoint});
  ASSERT_TRUE(run.status.has_value()) << "still running after " << kSendBound.count() << " s";
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = GetParam().status}))
      << run.standard_error;
  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex("kelvor_example: " + Expected(GetParam().line, peer.endpoint))))
      << lines.back();
  EXPECT_EQ(lines.front(), "kelvor_example: connecting to " + peer.endpoint);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_TRUE(here.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendFailureTest,
    ::testing::Values(
        FailureCase{"NoServer",
                    [] {
                      auto port = std::make_shared<RefusingPort>();
                      return Peer{port->endpoint(), port};
                    },
                    "{peer} refused the connection: no binkp server answers there"},
        FailureCase{"NameDoesNotResolve",
                    [] {
                      return Peer{"no-such-node.invalid:24554", nullptr};
                    },
                    "cannot find the host no-such-node.invalid: {any}"},
        FailureCase{"Busy", [] { return Scripted(Part::kBusy); },
                    "{peer} is busy: \"Too many sessions, call back later\"; try again later"},
        FailureCase{"ErrorInsteadOfSession", [] { return Scripted(Part::kRefuses); },
                    "{peer} refused the session: \"This node is closed for applications\""},
        FailureCase{"PasswordWanted",
                    [] {
                      auto node = std::make_shared<BinkdNode>(
                          BinkdNode::Options{.passwords = {{"1:3941/9999", "secret"}}});
                      return Peer{node->endpoint(), node};
                    },
                    "1:3941/17 wants a password for 1:3941/9999 (\"Bad password\"); this "
                    "program sends without one: ask the coordinator, or send the packet with "
                    "a mailer of your own (--packet)"},
        FailureCase{"OurFileSkipped", [] { return Scripted(Part::kSkipsOurFile); },
                    "1:3941/17 refused {pkt} (M_SKIP): it will not take it now; nothing was "
                    "delivered"},
        FailureCase{"ApplicationFileSkipped", [] { return Scripted(Part::kSkipsTheSecond); },
                    "1:3941/17 refused SMITH.APP (M_SKIP): it will not take it now; the "
                    "application was partly delivered: 1:3941/17 took it as netmail ({pkt}), but "
                    "not the file SMITH.APP",
                    3},
        FailureCase{"ConnectionLostMidFile", [] { return Scripted(Part::kDropsMidFile); },
                    "the connection to {peer} was lost (waiting for it to take {pkt})"},
        FailureCase{"AnotherNodeAnswers", [] { return Scripted(Part::kWrongAddress); },
                    "{peer} is not 1:3941/17: it presents 2:5020/1042@fidonet"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// A refusal (M_SKIP) ends the sending, and the session still ends as binkp ends one: our
// batch's end follows the refusal at once, so the node logs no failed session.
TEST(SendEndTest, AfterARefusalOurBatchEnds) {
  ScriptedBinkpPeer peer(Part::kSkipsTheSecond);
  const CommandResult run =
      RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", peer.endpoint()});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 3})) << run.standard_error;
  std::vector<std::string> commands;
  for (const std::string& frame : peer.Received()) {
    if (!frame.starts_with("data ") && !frame.starts_with("0 ")) commands.push_back(frame);
  }
  ASSERT_GE(commands.size(), 2U);
  EXPECT_TRUE(commands[commands.size() - 2].starts_with("3 SMITH.APP ")) << commands.size();
  EXPECT_EQ(commands.back(), "5 ");
}

// The node confirmed both files, then the link dropped before its end of the batch: the
// coordinator holds the application, so the send succeeded, with a note.
TEST(SendEndTest, BothFilesTakenThenTheLinkDropsIsADelivery) {
  ScriptedBinkpPeer peer(Part::kDropsBeforeItsEnd);
  const CommandResult run =
      RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", peer.endpoint()});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.standard_error;
  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[lines.size() - 2],
            "kelvor_example: the node confirmed both files, but the session did not end "
            "cleanly: the connection to " +
                peer.endpoint() + " was lost (waiting for the end of the session)");
  EXPECT_EQ(lines.back(),
            "kelvor_example: the application was delivered to Odile Brännström at 1:3941/17");
}

// Sends stopped before any connection: by the command line, the network, or the file.
struct RefusalCase {
  const char* name;
  const char* binary;
  // The arguments; {file} is the application file the case writes (when it has bytes).
  std::vector<std::string> arguments;
  std::optional<std::string> file_bytes;
  std::string line;  // the first line after the program's name, as for FailureCase
  int status;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class SendRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SendRefusalTest, SaysWhyAndConnectsNowhere) {
  const RefusalCase& c = GetParam();
  TempCurrentDirectory here;
  const std::string file = here.path() + "/SMITH.APP";
  if (c.file_bytes) std::ofstream(file, std::ios::binary) << *c.file_bytes;
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    arguments.push_back(argument == "{file}" ? file : argument);
  }
  const CommandResult run = RunSend(c.binary, arguments);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = c.status})) << run.standard_error;
  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_FALSE(lines.empty());
  const std::string program = std::string(c.binary).substr(std::string(c.binary).rfind('/') + 1);
  EXPECT_TRUE(std::regex_match(
      lines.front(), std::regex(program + ": " + Expected(Replaced(c.line, "{file}", file), ""))))
      << lines.front();
  EXPECT_EQ(lines.front().find("connecting"), std::string::npos);
}

const std::string kSmith = SmithApplication();

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendRefusalTest,
    ::testing::Values(
        RefusalCase{"NetworkTakesApplicationsOtherwise",
                    KELVOR_BINARY,
                    {"--send", "{file}"},
                    kSmith,
                    "this network takes applications by other means, not by --send: the "
                    "application file says where to send it",
                    2},
        RefusalCase{"MalformedFrom",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}", "--from", "1:3941"},
                    kSmith,
                    "--from: '1:3941' is no address of the form ZONE:NET/NODE[.POINT]",
                    2},
        RefusalCase{"FiveDimensionalFrom",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}", "--from", "1:3941/9999@fidonet"},
                    kSmith,
                    "--from: '1:3941/9999@fidonet' is no address of the form "
                    "ZONE:NET/NODE[.POINT]",
                    2},
        RefusalCase{"MalformedTo",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}", "--to", "binkp.example.org:0"},
                    kSmith,
                    "--to: 'binkp.example.org:0' is no host of the form HOST[:PORT]",
                    2},
        RefusalCase{"ToWithPacket",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}", "--to", "127.0.0.1", "--packet", "OUT.PKT"},
                    kSmith,
                    "options --to and --packet do not go together: --packet connects nowhere",
                    2},
        RefusalCase{"FromWithoutSend",
                    KELVOR_EXAMPLE_BINARY,
                    {"--from", "1:3941/9999"},
                    std::nullopt,
                    "option --from goes with --send",
                    2},
        RefusalCase{"NoSuchFile",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}"},
                    std::nullopt,
                    "cannot read {file}: No such file or directory",
                    1},
        RefusalCase{"SavedAsUtf8",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}"},
                    WithoutCarriageReturns(Replaced(kSmith, "John", "J\xC3\xB6rg")),
                    "{file} is not an application file of this program: it is UTF-8 text, not "
                    "code page 437 (was it saved by an editor?): line 1 ends without a carriage "
                    "return",
                    1},
        RefusalCase{"LineFeedsOnly",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}"},
                    WithoutCarriageReturns(kSmith),
                    "{file} is not an application file of this program: line 1 ends without "
                    "a carriage return",
                    1},
        RefusalCase{"LineMissing",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}"},
                    kSmith.substr(0, kSmith.size() - 2),
                    "{file} is not an application file of this program: it has 20 lines, not 21",
                    1},
        RefusalCase{"LabelChanged",
                    KELVOR_EXAMPLE_BINARY,
                    {"--send", "{file}"},
                    Replaced(kSmith, "City:  ", "Town:  "),
                    "{file} is not an application file of this program: line 12 is not the "
                    "label \"City:           \" and its value",
                    1}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor::test_support
