#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line/program_options.h"
#include "app/send/application_check.h"
#include "app/send/send_application.h"
#include "delivery/binkp_frame.h"
#include "ftn/netmail_packet.h"
#include "profile/profile_reader.h"
#include "send_run.h"
#include "support/binkd_node.h"
#include "support/cups_server.h"
#include "support/scripted_binkp_peer.h"

// The application delivered to a real binkp node, Debian's binkd, as the network's
// coordinator: what arrives in its inbound, what its log shows we said, what we told the user.
namespace kelvor::test_support {
namespace {

const std::string kExample = "kelvor_example: ";

int WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset)) |
         (static_cast<unsigned char>(bytes.at(offset + 1)) << 8);
}

// When the packet says it was written, as the program's clock had it.
std::time_t WrittenAt(const std::string& packet) {
  std::tm local{};
  local.tm_year = WordAt(packet, 4) - 1900;
  local.tm_mon = WordAt(packet, 6);
  local.tm_mday = WordAt(packet, 8);
  local.tm_hour = WordAt(packet, 10);
  local.tm_min = WordAt(packet, 12);
  local.tm_sec = WordAt(packet, 14);
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The packet the example network's program means to send for SMITH.APP at that time.
std::string MeantPacket(std::time_t now, std::uint32_t serial) {
  const network::NetworkProfile profile =
      profile::ReadProfileFolder(std::string(KELVOR_NETWORK_FOLDERS) + "/example").profile;
  return ftn::WritePacket(send::ApplicationMessage(
      send::CheckApplicationFile(SmithApplication()), {1, 3941, 9999, 0}, {1, 3941, 17, 0},
      profile.settings, now, serial, command_line::ProgramVersion()));
}

TEST(BinkdDeliveryTest, BinkdReceivesThePacketAndTheApplicationByteForByte) {
  BinkdNode node;
  const CommandResult run =
      RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", node.endpoint()});
  ASSERT_TRUE(run.status.has_value()) << run.standard_error;
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}))
      << run.standard_error << node.Log();
  EXPECT_EQ(run.standard_output, "");

  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_EQ(lines.size(), 7U) << run.standard_error;
  EXPECT_EQ(lines[0], kExample + "connecting to " + node.endpoint());
  EXPECT_EQ(lines[1],
            kExample + "connected to 1:3941/17, The Lantern Room BBS (sysop Odile Brannstrom)");
  std::smatch sending;
  ASSERT_TRUE(std::regex_match(
      lines[2], sending, std::regex(kExample + "sending ([0-9a-f]{8}\\.pkt) \\((\\d+) bytes\\)")))
      << lines[2];
  EXPECT_EQ(lines[3], kExample + "received by 1:3941/17");
  EXPECT_EQ(lines[4], kExample + "sending SMITH.APP (565 bytes)");
  EXPECT_EQ(lines[5], kExample + "received by 1:3941/17");
  EXPECT_EQ(lines[6], kExample + "the application was delivered to Odile Brännström at 1:3941/17");

  const std::string packet_name = sending[1];
  const std::map<std::string, std::string> inbound = node.NonSecureInbound();
  ASSERT_EQ(inbound.size(), 2U);
  ASSERT_TRUE(inbound.contains(packet_name));
  ASSERT_TRUE(inbound.contains("SMITH.APP"));
  EXPECT_EQ(inbound.at("SMITH.APP"), SmithApplication());
  const std::string& packet = inbound.at(packet_name);
  EXPECT_EQ(std::to_string(packet.size()), sending[2].str());
  EXPECT_EQ(packet, MeantPacket(WrittenAt(packet),
                                static_cast<std::uint32_t>(std::stoul(packet_name, nullptr, 16))));
  EXPECT_TRUE(node.OtherInbounds().empty());

  // binkd offers CRAM-MD5; we answer with the plain "-" of a non-secure session.
  const std::string log = node.Log();
  EXPECT_NE(log.find("send message NUL OPT CRAM-MD5-"), std::string::npos);
  EXPECT_NE(log.find("rcvd msg ADR 1:3941/9999\n"), std::string::npos);
  EXPECT_NE(log.find("rcvd msg PWD -\n"), std::string::npos) << log;
  EXPECT_NE(log.find("send message OK non-secure"), std::string::npos);
}

// --verbose: each frame binkd's own log says it sent is traced as received, in order, and
// each it says it received as sent, data frames by their size; the steps are traced beside
// them; the user's lines stay as they are without it.
TEST(BinkdDeliveryTest, VerboseTracesEachFrameAsBinkdLogsIt) {
  BinkdNode node;
  const CommandResult run = RunSend(
      KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", node.endpoint(), "-v"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.standard_error;
  ASSERT_TRUE(WaitFor([&] { return node.Log().find("session closed") != std::string::npos; }))
      << node.Log();

  std::vector<std::string> binkd_sent;
  std::vector<std::string> binkd_received;
  const std::regex message(".*\\] (send message|rcvd msg) ([A-Z]+) (.*)");
  const std::regex data(".*\\] got block: (\\d+) \\(data\\)");
  for (const std::string& line : LinesOf(node.Log())) {
    std::smatch found;
    if (std::regex_match(line, found, message)) {
      const std::string frame =
          "M_" + found[2].str() + (found[3].length() > 0 ? " " + found[3].str() : "");
      (found[1] == "send message" ? binkd_sent : binkd_received).push_back(frame);
    } else if (std::regex_match(line, found, data)) {
      binkd_received.push_back("data, " + found[1].str() + " bytes");
    }
  }
  std::vector<std::string> traced_in;
  std::vector<std::string> traced_out;
  std::vector<std::string> steps;
  std::vector<std::string> said;
  for (const std::string& line : LinesOf(run.standard_error)) {
    ASSERT_TRUE(line.starts_with(kExample)) << line;
    const std::string text = line.substr(kExample.size());
    if (text.starts_with("binkp in: ")) {
      traced_in.push_back(text.substr(10));
    } else if (text.starts_with("binkp out: ")) {
      traced_out.push_back(text.substr(11));
    } else if (text.starts_with("step: ")) {
      steps.push_back(text.substr(6));
    } else {
      said.push_back(text);
    }
  }
  EXPECT_EQ(traced_in, binkd_sent) << run.standard_error;
  EXPECT_EQ(traced_out, binkd_received) << run.standard_error;
  ASSERT_GE(traced_out.size(), 10U);
  EXPECT_EQ(traced_out[5], "M_ADR 1:3941/9999");
  EXPECT_EQ(traced_out.back(), "M_EOB");
  for (const std::string& step :
       {"connected over TCP to 127.0.0.1 port " + std::to_string(node.port()),
        std::string("waiting for its address"), std::string("waiting for it to accept the session"),
        std::string("waiting for it to take SMITH.APP"), std::string("closing the connection")}) {
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
  }
  ASSERT_EQ(said.size(), 7U) << run.standard_error;
  EXPECT_EQ(said.front(), "connecting to " + node.endpoint());
  EXPECT_EQ(said.back(), "the application was delivered to Odile Brännström at 1:3941/17");
}

// Started with its standard error closed, the program's lines go nowhere, never down the
// binkp connection (which would otherwise take descriptor 2): the session is binkd's whole.
TEST(BinkdDeliveryTest, ClosedStandardErrorNeverBecomesTheConnection) {
  BinkdNode node;
  const CommandResult run =
      RunSend("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&-", KELVOR_EXAMPLE_BINARY, "--send",
                          SmithApplicationPath(), "--to", node.endpoint()});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << node.Log();
  EXPECT_EQ(run.standard_error, "");
  const std::map<std::string, std::string> inbound = node.NonSecureInbound();
  ASSERT_TRUE(inbound.contains("SMITH.APP")) << node.Log();
  EXPECT_EQ(inbound.at("SMITH.APP"), SmithApplication());
  EXPECT_EQ(node.Log().find("kelvor_example:"), std::string::npos) << node.Log();
}

TEST(BinkdDeliveryTest, ProfileSettingNamesTheNodeAndBinkpsOwnPort) {
  // The loopback build's profile says coordinator_binkp = 127.24.55.4, no port.
  if (!PortIsFree(KELVOR_LOOPBACK_HOST, 24554)) {
    GTEST_SKIP() << "port 24554 of " << KELVOR_LOOPBACK_HOST
                 << " is taken (a binkd of the system's?); the profile names it";
  }
  BinkdNode node(BinkdNode::Options{.host = KELVOR_LOOPBACK_HOST, .port = 24554});
  const CommandResult run = RunSend(KELVOR_LOOPBACK_BINARY, {"--send", SmithApplicationPath()});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.standard_error;
  const std::vector<std::string> lines = LinesOf(run.standard_error);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "kelvor_loopback: connecting to " KELVOR_LOOPBACK_HOST ":24554");
  EXPECT_EQ(lines.back(),
            "kelvor_loopback: the application was delivered to Loop Coordinator at 1:3941/17");
  EXPECT_EQ(node.NonSecureInbound().at("SMITH.APP"), SmithApplication());
  // The profile's applicant_address, as no --from was given.
  EXPECT_NE(node.Log().find("rcvd msg ADR 1:3941/7777\n"), std::string::npos);
}

// A session of another caller, held open after presenting an address.
class HeldSession {
 public:
  HeldSession(int port, const std::string& address) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in node{};
    node.sin_family = AF_INET;
    node.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &node.sin_addr);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&node), sizeof node), 0);
    const std::string hello = delivery::CommandFrame(delivery::Command::kNul, "SYS Another BBS") +
                              delivery::CommandFrame(delivery::Command::kAdr, address);
    EXPECT_EQ(write(fd_, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
  }
  ~HeldSession() { close(fd_); }
  HeldSession(const HeldSession&) = delete;
  HeldSession& operator=(const HeldSession&) = delete;

 private:
  int fd_;
};

// Two applicants at once from the network's one applicant address: binkd takes one session
// an address, so the second is told busy, is told to try again, and nothing of it arrives;
// from an address of its own, or once the first is done, it goes through.
TEST(BinkdDeliveryTest, SecondApplicantFromTheSameAddressAtOnceIsToldBusy) {
  BinkdNode node;
  {
    HeldSession first(node.port(), "1:3941/9999@fidonet");
    ASSERT_TRUE(WaitFor([&] { return node.Log().find(".bsy") != std::string::npos; }))
        << node.Log();
    const CommandResult busy =
        RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", node.endpoint()});
    ASSERT_TRUE(busy.status.has_value());
    EXPECT_EQ(busy.status->code, 1);
    const std::vector<std::string> lines = LinesOf(busy.standard_error);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kExample + node.endpoint() +
                                " is busy: \"No AKAs in common domains or all AKAs are busy\"; "
                                "try again later");
    EXPECT_TRUE(node.NonSecureInbound().empty());
    const CommandResult own = RunSend(
        KELVOR_EXAMPLE_BINARY,
        {"--send", SmithApplicationPath(), "--to", node.endpoint(), "--from", "1:3941/9998"});
    ASSERT_TRUE(own.status.has_value());
    EXPECT_EQ(own.status->code, 0) << own.standard_error;
  }
  const CommandResult again =
      RunSend(KELVOR_EXAMPLE_BINARY, {"--send", SmithApplicationPath(), "--to", node.endpoint()});
  ASSERT_TRUE(again.status.has_value());
  EXPECT_EQ(again.status->code, 0) << again.standard_error << node.Log();
}

TEST(BinkdDeliveryTest, WhatTheOtherSideOffersIsRefusedAndNeverWritten) {
  TempCurrentDirectory here;
  ScriptedBinkpPeer peer(ScriptedBinkpPeer::Part::kOffersAFile);
  const CommandResult run = RunSend(
      KELVOR_EXAMPLE_BINARY,
      {"--send", SmithApplicationPath(), "--to", peer.endpoint(), "--from", "2:5020/1042.7"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.standard_error;
  EXPECT_TRUE(here.Entries().empty());

  const std::vector<std::string> received = peer.Received();
  const auto got = [&](const std::string& frame) {
    return std::find(received.begin(), received.end(), frame) != received.end();
  };
  // Its file skipped (command 10), so that it keeps it for later; our system lines, our 4D
  // address and the password "-" came first.
  EXPECT_TRUE(got("10 ECHOLIST.TXT 11 1700000000"));
  ASSERT_GE(received.size(), 7U);
  const std::vector<std::string> handshake(received.begin(), received.begin() + 7);
  ASSERT_EQ(handshake[4].substr(0, 7), "0 TIME ");
  EXPECT_EQ(handshake,
            (std::vector<std::string>{
                "0 SYS The Night Owl", "0 ZYZ John Smith", "0 LOC Springfield, IL",
                "0 VER kelvor/" + std::string(command_line::ProgramVersion()) + " binkp/1.0",
                handshake[4], "1 2:5020/1042.7", "2 -"}));
  EXPECT_TRUE(got("5 "));  // our end of the batch
}

}  // namespace
}  // namespace kelvor::test_support
