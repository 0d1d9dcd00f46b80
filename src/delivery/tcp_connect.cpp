#include "delivery/tcp_connect.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kelvor::delivery {
namespace {

// One address being tried.
struct Attempt {
  int fd = -1;
  Clock::time_point deadline;
};

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Starts connecting to one address: true with the attempt under way, or false with errno.
bool Start(const SocketAddress& address, Clock::time_point deadline, Attempt& attempt) {
  const int fd =
      ::socket(address.family, address.type | SOCK_CLOEXEC | SOCK_NONBLOCK, address.protocol);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 &&
      errno != EINPROGRESS) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  attempt = {fd, deadline};
  return true;
}

// The outcome of an attempt whose socket became writable: 0 connected, else its errno.
int Outcome(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  return error;
}

}  // namespace

int ConnectToFirstAnswering(std::span<const SocketAddress> addresses, const ConnectTimes& times,
                            ConnectFailure& failure) {
  std::vector<Attempt> attempts;
  std::size_t next = 0;
  bool refused = false;
  bool timed_out = false;
  int last_error = 0;
  Clock::time_point next_start = Clock::now();
  const auto fail = [&](int error) {
    if (error == ECONNREFUSED) {
      refused = true;
    } else {
      last_error = error;
    }
  };
  for (;;) {
    const auto now = Clock::now();
    if (now >= times.send_deadline) {
      failure = {ConnectFailure::Kind::kSendTimedOut, ETIMEDOUT};
      break;
    }
    // The next address once the stagger is over, or at once when no attempt is under way.
    while (next < addresses.size() && (attempts.empty() || now >= next_start)) {
      Attempt attempt;
      if (Start(addresses[next++], std::min(now + times.each, times.send_deadline), attempt)) {
        attempts.push_back(attempt);
        next_start = now + times.stagger;
        break;
      }
      fail(errno);
    }
    // Attempts past their own deadline have had their chance.
    std::erase_if(attempts, [&](const Attempt& attempt) {
      if (now < attempt.deadline) return false;
      ::close(attempt.fd);
      timed_out = true;
      return true;
    });
    if (attempts.empty() && next == addresses.size()) {
      if (timed_out) {
        failure = {ConnectFailure::Kind::kTimedOut, ETIMEDOUT};
      } else if (last_error == 0 && refused) {
        failure = {ConnectFailure::Kind::kRefused, ECONNREFUSED};
      } else {
        failure = {ConnectFailure::Kind::kFailed, last_error != 0 ? last_error : ECONNREFUSED};
      }
      return -1;
    }
    if (attempts.empty()) continue;  // every start failed so far; the next at once
    Clock::time_point wake = times.send_deadline;
    for (const Attempt& attempt : attempts) wake = std::min(wake, attempt.deadline);
    if (next < addresses.size()) wake = std::min(wake, next_start);
    std::vector<pollfd> entries;
    for (const Attempt& attempt : attempts) entries.push_back({attempt.fd, POLLOUT, 0});
    const int ready = ::poll(entries.data(), entries.size(), MillisecondsUntil(wake));
    if (ready < 0 && errno != EINTR) {
      failure = {ConnectFailure::Kind::kFailed, errno};
      break;
    }
    int connected = -1;
    std::vector<Attempt> going_on;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
      if (ready <= 0 || entries[i].revents == 0 || connected >= 0) {
        going_on.push_back(attempts[i]);
        continue;
      }
      const int error = Outcome(attempts[i].fd);
      if (error == 0) {
        connected = attempts[i].fd;
        continue;
      }
      ::close(attempts[i].fd);
      fail(error);
      next_start = Clock::now();  // a refusal starts the next address at once
    }
    attempts = std::move(going_on);
    if (connected >= 0) {
      for (const Attempt& attempt : attempts) ::close(attempt.fd);
      return connected;
    }
  }
  for (const Attempt& attempt : attempts) ::close(attempt.fd);
  return -1;
}

}  // namespace kelvor::delivery
