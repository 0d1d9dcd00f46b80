#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvor::delivery {

using Clock = std::chrono::steady_clock;

// How long a wait was, as the user's line says it: "30 seconds", "1 second", or in
// milliseconds when it is no whole number of seconds.
std::string WaitText(std::chrono::milliseconds wait);

// Why a link stopped carrying bytes.
class LinkError : public std::runtime_error {
 public:
  enum class Kind { kTimedOut, kClosed, kFailed };
  LinkError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// A connection to the other side, both ways, every wait bounded by a deadline.
class Link {
 public:
  virtual ~Link() = default;
  // Sends all the bytes; throws LinkError when the deadline passes or the link fails.
  virtual void Send(std::string_view bytes, Clock::time_point deadline) = 0;
  // Some bytes into `into` (at least one); throws LinkError for the deadline, the other side
  // closing (Closed) or a failure.
  virtual std::size_t Receive(std::span<char> into, Clock::time_point deadline) = 0;
  // Says nothing more will be sent, then waits (until the deadline at most) for the other
  // side to close; what it still sends is dropped.
  virtual void Close(Clock::time_point deadline) = 0;
};

}  // namespace kelvor::delivery
