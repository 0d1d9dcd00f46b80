#include "delivery/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/unique_fd.h"
#include "delivery/delivery_error.h"
#include "delivery/tcp_connect.h"

namespace kelvor::delivery {
namespace {

struct FreeAddresses {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for `events` on fd until the deadline; false when it passed first. The clock is
// looked at before each wait, not only poll's answer: a side that keeps sending (or taking)
// would otherwise hold the wait past its deadline for ever.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    if (Clock::now() >= deadline) return false;
    pollfd entry{.fd = fd, .events = events, .revents = 0};
    const int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the call that follows reports the failure
  }
}

// An address as numbers, "127.0.0.1" or "::1".
std::string NumericText(const sockaddr* address, socklen_t length) {
  std::array<char, NI_MAXHOST> host{};
  if (getnameinfo(address, length, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST) != 0) {
    return "?";
  }
  return host.data();
}

std::string NumericAddress(const SocketAddress& address) {
  return NumericText(reinterpret_cast<const sockaddr*>(&address.address), address.length);
}

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return "?";
  return NumericText(reinterpret_cast<const sockaddr*>(&peer), length);
}

}  // namespace

TcpLink::TcpLink(const ftn::BinkpEndpoint& endpoint, const SendTimes& times,
                 const std::function<void(const std::string& line)>& trace) {
  const auto step = [&trace](const std::string& line) {
    if (trace) trace("step: " + line);
  };
  const std::string where = ftn::FormatBinkpEndpoint(endpoint);
  step("looking up " + endpoint.host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(endpoint.port);
  const int status = getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found);
  if (status != 0) {
    const std::string reason = status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status);
    throw DeliveryError("cannot find the host " + endpoint.host + ": " + reason);
  }
  std::vector<SocketAddress> addresses;
  {
    const std::unique_ptr<addrinfo, FreeAddresses> owned(found);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
      SocketAddress copy{.family = address->ai_family,
                         .type = address->ai_socktype,
                         .protocol = address->ai_protocol,
                         .length = address->ai_addrlen};
      std::memcpy(&copy.address, address->ai_addr,
                  std::min<std::size_t>(address->ai_addrlen, sizeof copy.address));
      addresses.push_back(copy);
    }
  }
  if (trace) {
    std::string found_line = "addresses of " + endpoint.host + ":";
    for (const SocketAddress& address : addresses) found_line += " " + NumericAddress(address);
    step(found_line);
  }
  ConnectFailure failure;
  fd_ = ConnectToFirstAnswering(
      addresses, {.each = times.step, .send_deadline = times.send_deadline}, failure);
  if (fd_.valid()) {
    if (trace) step("connected over TCP to " + PeerAddress(fd_.get()) + " port " + port);
    return;
  }
  switch (failure.kind) {
    case ConnectFailure::Kind::kTimedOut:
      throw DeliveryError(where + " did not answer within " + WaitText(times.step));
    case ConnectFailure::Kind::kSendTimedOut:
      throw DeliveryError("the send to " + where + " did not finish within " +
                          WaitText(times.send) + " (connecting)");
    case ConnectFailure::Kind::kRefused:
      throw DeliveryError(where + " refused the connection: no binkp server answers there");
    case ConnectFailure::Kind::kFailed:
      break;
  }
  throw DeliveryError("cannot connect to " + where + ": " + std::strerror(failure.error));
}

TcpLink::~TcpLink() = default;

void TcpLink::Send(std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_.get(), POLLOUT, deadline)) {
        throw LinkError(LinkError::Kind::kTimedOut, "the other side stopped taking data");
      }
      continue;
    }
    if (errno == EPIPE || errno == ECONNRESET) {
      throw LinkError(LinkError::Kind::kClosed, "the other side closed the connection");
    }
    throw LinkError(LinkError::Kind::kFailed, std::strerror(errno));
  }
}

std::size_t TcpLink::Receive(std::span<char> into, Clock::time_point deadline) {
  for (;;) {
    if (!WaitFor(fd_.get(), POLLIN, deadline)) {
      throw LinkError(LinkError::Kind::kTimedOut, "no answer");
    }
    const ssize_t got = recv(fd_.get(), into.data(), into.size(), 0);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got == 0) throw LinkError(LinkError::Kind::kClosed, "the other side closed the connection");
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    if (errno == ECONNRESET) {
      throw LinkError(LinkError::Kind::kClosed, "the other side reset the connection");
    }
    throw LinkError(LinkError::Kind::kFailed, std::strerror(errno));
  }
}

void TcpLink::Close(Clock::time_point deadline) {
  shutdown(fd_.get(), SHUT_WR);
  char dropped[4096];
  while (WaitFor(fd_.get(), POLLIN, deadline)) {
    const ssize_t got = recv(fd_.get(), dropped, sizeof dropped, 0);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
}

}  // namespace kelvor::delivery
