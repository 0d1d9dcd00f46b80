#include "delivery/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "delivery/delivery_error.h"

namespace kelvor::delivery {
namespace {

struct FreeAddresses {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for `events` on fd until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{.fd = fd, .events = events, .revents = 0};
    const int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the call that follows reports the failure
  }
}

// One address tried: the connected socket, or -1 with errno saying why.
int ConnectTo(const addrinfo& address, Clock::time_point deadline, bool& timed_out) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                        address.ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (!WaitFor(fd, POLLOUT, deadline)) {
    close(fd);
    timed_out = true;
    errno = ETIMEDOUT;
    return -1;
  }
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

TcpLink::TcpLink(const BinkpEndpoint& endpoint, std::chrono::milliseconds timeout) {
  const std::string where = FormatBinkpEndpoint(endpoint);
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
  const std::unique_ptr<addrinfo, FreeAddresses> addresses(found);
  const auto deadline = Clock::now() + timeout;
  bool timed_out = false;
  int last_error = 0;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    fd_ = ConnectTo(*address, deadline, timed_out);
    if (fd_ >= 0) return;
    last_error = errno;
    if (timed_out) break;
  }
  if (timed_out) throw DeliveryError(where + " did not answer within " + WaitText(timeout));
  if (last_error == ECONNREFUSED) {
    throw DeliveryError(where + " refused the connection: no binkp server answers there");
  }
  throw DeliveryError("cannot connect to " + where + ": " + std::strerror(last_error));
}

TcpLink::~TcpLink() {
  if (fd_ >= 0) close(fd_);
}

void TcpLink::Send(std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) {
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
    if (!WaitFor(fd_, POLLIN, deadline)) {
      throw LinkError(LinkError::Kind::kTimedOut, "no answer");
    }
    const ssize_t got = recv(fd_, into.data(), into.size(), 0);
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
  shutdown(fd_, SHUT_WR);
  char dropped[4096];
  while (WaitFor(fd_, POLLIN, deadline)) {
    const ssize_t got = recv(fd_, dropped, sizeof dropped, 0);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
}

}  // namespace kelvor::delivery
