#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "delivery/tcp_connect.h"
#include "support/scripted_binkp_peer.h"

// A host with several addresses: each is tried in turn with a deadline of its own, the next
// starting when the one before refused or has not answered within the stagger; the first
// to connect wins. The addresses are ports on 127.0.0.1 that answer, refuse, or never answer.
namespace kelvor::delivery {
namespace {

using test_support::RefusingPort;
using test_support::ScriptedBinkpPeer;
using test_support::UnansweringPort;

enum class Kind { kAnswers, kRefuses, kSilent };

// The ports of one case, kept open while it runs.
struct Ports {
  std::vector<SocketAddress> addresses;
  std::vector<int> numbers;
  std::vector<std::shared_ptr<void>> keep;
};

int PortOf(const std::string& endpoint) {
  return std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
}

SocketAddress Loopback(int port) {
  SocketAddress address;
  address.family = AF_INET;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  in.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&address.address, &in, sizeof in);
  address.length = sizeof in;
  return address;
}

Ports Make(const std::vector<Kind>& kinds) {
  Ports ports;
  for (const Kind kind : kinds) {
    std::string endpoint;
    switch (kind) {
      case Kind::kAnswers: {
        auto peer = std::make_shared<ScriptedBinkpPeer>(ScriptedBinkpPeer::Part::kSilent);
        endpoint = peer->endpoint();
        ports.keep.push_back(peer);
        break;
      }
      case Kind::kRefuses: {
        auto port = std::make_shared<RefusingPort>();
        endpoint = port->endpoint();
        ports.keep.push_back(port);
        break;
      }
      case Kind::kSilent: {
        auto port = std::make_shared<UnansweringPort>();
        endpoint = port->endpoint();
        ports.keep.push_back(port);
        break;
      }
    }
    ports.numbers.push_back(PortOf(endpoint));
    ports.addresses.push_back(Loopback(ports.numbers.back()));
  }
  return ports;
}

struct ConnectCase {
  const char* name;
  std::vector<Kind> kinds;
  int connects_to;  // the index of the address that wins, or -1
  ConnectFailure::Kind failure = ConnectFailure::Kind::kFailed;
};

std::ostream& operator<<(std::ostream& out, const ConnectCase& c) {
  return out << c.name;
}

// Long enough that no case meets it but one that waits it out: an address that does not
// answer must not cost the others its whole deadline.
constexpr std::chrono::milliseconds kEach{3000};

class ConnectTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectTest, TheFirstAddressToAnswerWins) {
  const ConnectCase& c = GetParam();
  const Ports ports = Make(c.kinds);
  ConnectFailure failure;
  const auto started = Clock::now();
  const base::UniqueFd fd = ConnectToFirstAnswering(
      ports.addresses, {.each = kEach, .stagger = std::chrono::milliseconds(100)}, failure);
  const auto took = Clock::now() - started;
  if (c.connects_to < 0) {
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(failure.kind, c.failure);
    return;
  }
  ASSERT_TRUE(fd.valid()) << "failure " << static_cast<int>(failure.kind) << ", errno "
                          << failure.error;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  ASSERT_EQ(getpeername(fd.get(), reinterpret_cast<sockaddr*>(&peer), &length), 0);
  EXPECT_EQ(ntohs(peer.sin_port), ports.numbers[static_cast<std::size_t>(c.connects_to)]);
  EXPECT_LT(took, kEach) << "a silent address held the others for its whole deadline";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTest,
    ::testing::Values(
        ConnectCase{"OneThatAnswers", {Kind::kAnswers}, 0},
        ConnectCase{"SilentFirstThenOneThatAnswers", {Kind::kSilent, Kind::kAnswers}, 1},
        ConnectCase{
            "TwoSilentThenOneThatAnswers", {Kind::kSilent, Kind::kSilent, Kind::kAnswers}, 2},
        ConnectCase{"RefusedFirstFallsThrough", {Kind::kRefuses, Kind::kAnswers}, 1},
        ConnectCase{"TheFirstOfTwoThatAnswer", {Kind::kAnswers, Kind::kAnswers}, 0},
        ConnectCase{
            "AllRefuse", {Kind::kRefuses, Kind::kRefuses}, -1, ConnectFailure::Kind::kRefused},
        ConnectCase{"SilentAndRefused",
                    {Kind::kSilent, Kind::kRefuses},
                    -1,
                    ConnectFailure::Kind::kTimedOut}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Nothing waits past the send's own deadline, however many addresses are left.
TEST(ConnectTest, TheSendsDeadlineEndsEveryAttempt) {
  const Ports ports = Make({Kind::kSilent, Kind::kSilent});
  ConnectFailure failure;
  const auto deadline = Clock::now() + std::chrono::milliseconds(200);
  EXPECT_FALSE(
      ConnectToFirstAnswering(
          ports.addresses,
          {.each = kEach, .stagger = std::chrono::milliseconds(100), .send_deadline = deadline},
          failure)
          .valid());
  EXPECT_EQ(failure.kind, ConnectFailure::Kind::kSendTimedOut);
  EXPECT_LT(Clock::now(), deadline + kEach);
}

}  // namespace
}  // namespace kelvor::delivery
