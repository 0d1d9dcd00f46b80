#pragma once

#include <sys/socket.h>

#include <chrono>
#include <span>
#include <string>

#include "base/unique_fd.h"
#include "delivery/link.h"

// Connecting to a host that has several addresses, as browsers and curl do (RFC 8305 in
// spirit): the addresses in the resolver's order, the next one started when the one before
// has not answered within a short stagger or has refused, each with its own deadline; the
// first to connect wins and the others are dropped.
namespace kelvor::delivery {

struct SocketAddress {
  int family = AF_UNSPEC;
  int type = SOCK_STREAM;
  int protocol = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

struct ConnectTimes {
  std::chrono::milliseconds each{30'000};  // an address's own deadline
  std::chrono::milliseconds stagger{250};  // RFC 8305's connection attempt delay
  Clock::time_point send_deadline = Clock::time_point::max();  // none waits past it
};

// Why no address connected: every one refused, none answered in time (or the send's time
// ran out), or another failure (its errno, of the last address that gave one).
struct ConnectFailure {
  enum class Kind { kRefused, kTimedOut, kSendTimedOut, kFailed };
  Kind kind = Kind::kFailed;
  int error = 0;
};

// The connected socket (non-blocking, close-on-exec), or none with `failure` set.
base::UniqueFd ConnectToFirstAnswering(std::span<const SocketAddress> addresses,
                                       const ConnectTimes& times, ConnectFailure& failure);

}  // namespace kelvor::delivery
