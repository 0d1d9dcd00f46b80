#include "delivery/tcp_connect.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace kelvor::delivery {
namespace {

// One address being tried.
struct Attempt {
  base::UniqueFd fd;
  Clock::time_point deadline;
};

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Starts connecting to one address: true with the attempt under way, or false with errno.
bool Start(const SocketAddress& address, Clock::time_point deadline, Attempt& attempt) {
  base::UniqueFd fd(
      ::socket(address.family, address.type | SOCK_CLOEXEC | SOCK_NONBLOCK, address.protocol));
  if (!fd.valid()) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) !=
          0 &&
      errno != EINPROGRESS) {
    const int error = errno;
    fd.Reset();
    errno = error;
    return false;
  }
  attempt = {std::move(fd), deadline};
  return true;
}

// The outcome of an attempt whose socket became writable: 0 connected, else its errno.
int Outcome(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  return error;
}

// The attempts under way, the addresses still to try, and what the failed ones said. The
// attempts still under way are closed with it.
class Connecting {
 public:
  Connecting(std::span<const SocketAddress> addresses, const ConnectTimes& times)
      : addresses_(addresses), times_(times), next_start_(Clock::now()) {}
  Connecting(const Connecting&) = delete;
  Connecting& operator=(const Connecting&) = delete;

  // The next address once the stagger is over, or at once when no attempt is under way.
  void StartDue(Clock::time_point now) {
    while (next_ < addresses_.size() && (attempts_.empty() || now >= next_start_)) {
      Attempt attempt;
      if (Start(addresses_[next_++], std::min(now + times_.each, times_.send_deadline), attempt)) {
        attempts_.push_back(std::move(attempt));
        next_start_ = now + times_.stagger;
        return;
      }
      Fail(errno);
    }
  }

  // Attempts past their own deadline have had their chance.
  void DropOverdue(Clock::time_point now) {
    std::erase_if(attempts_, [&](const Attempt& attempt) {
      if (now < attempt.deadline) return false;
      timed_out_ = true;
      return true;
    });
  }

  // Every address has been tried and no attempt is under way.
  bool Over() const { return attempts_.empty() && next_ == addresses_.size(); }
  bool Trying() const { return !attempts_.empty(); }

  // Why no address answered, once it is over.
  ConnectFailure Failure() const {
    if (timed_out_) return {ConnectFailure::Kind::kTimedOut, ETIMEDOUT};
    if (last_error_ == 0 && refused_) return {ConnectFailure::Kind::kRefused, ECONNREFUSED};
    return {ConnectFailure::Kind::kFailed, last_error_ != 0 ? last_error_ : ECONNREFUSED};
  }

  // Waits until an attempt ends or the next deadline or start comes: the descriptor of the
  // first attempt that connected (the caller's from then on), else -1, with poll_error set
  // when the wait itself failed.
  base::UniqueFd AwaitOne(int& poll_error) {
    Clock::time_point wake = times_.send_deadline;
    for (const Attempt& attempt : attempts_) wake = std::min(wake, attempt.deadline);
    if (next_ < addresses_.size()) wake = std::min(wake, next_start_);
    std::vector<pollfd> entries;
    entries.reserve(attempts_.size());
    for (const Attempt& attempt : attempts_) entries.push_back({attempt.fd.get(), POLLOUT, 0});
    const int ready = ::poll(entries.data(), entries.size(), MillisecondsUntil(wake));
    if (ready < 0 && errno != EINTR) {
      poll_error = errno;
      return {};
    }
    base::UniqueFd connected;
    std::vector<Attempt> going_on;
    for (std::size_t i = 0; i < attempts_.size(); ++i) {
      if (ready <= 0 || entries[i].revents == 0 || connected.valid()) {
        going_on.push_back(std::move(attempts_[i]));
        continue;
      }
      const int error = Outcome(attempts_[i].fd.get());
      if (error == 0) {
        connected = std::move(attempts_[i].fd);
        continue;
      }
      Fail(error);
      next_start_ = Clock::now();  // a refusal starts the next address at once
    }
    attempts_ = std::move(going_on);
    return connected;
  }

 private:
  void Fail(int error) {
    if (error == ECONNREFUSED) {
      refused_ = true;
    } else {
      last_error_ = error;
    }
  }

  std::span<const SocketAddress> addresses_;
  const ConnectTimes& times_;
  std::vector<Attempt> attempts_;
  std::size_t next_ = 0;
  Clock::time_point next_start_;
  bool refused_ = false;
  bool timed_out_ = false;
  int last_error_ = 0;
};

}  // namespace

base::UniqueFd ConnectToFirstAnswering(std::span<const SocketAddress> addresses,
                                       const ConnectTimes& times, ConnectFailure& failure) {
  Connecting connecting(addresses, times);
  for (;;) {
    const auto now = Clock::now();
    if (now >= times.send_deadline) {
      failure = {ConnectFailure::Kind::kSendTimedOut, ETIMEDOUT};
      return {};
    }
    connecting.StartDue(now);
    connecting.DropOverdue(now);
    if (connecting.Over()) {
      failure = connecting.Failure();
      return {};
    }
    if (!connecting.Trying()) continue;  // every start failed so far; the next at once
    int poll_error = 0;
    base::UniqueFd connected = connecting.AwaitOne(poll_error);
    if (connected.valid()) return connected;
    if (poll_error != 0) {
      failure = {ConnectFailure::Kind::kFailed, poll_error};
      return {};
    }
  }
}

}  // namespace kelvor::delivery
