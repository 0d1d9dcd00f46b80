#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvor::delivery {

using Clock = std::chrono::steady_clock;

// How long a wait was, as the user's line says it: "5 minutes", "30 seconds", "1 second", or
// in milliseconds when it is no whole number of seconds.
std::string WaitText(std::chrono::milliseconds wait);

// The two bounds every wait of a send is held to.
struct SendTimes {
  std::chrono::milliseconds step{30'000};   // each step: connecting, a wait, a send
  std::chrono::milliseconds send{300'000};  // the whole send, connecting included
  Clock::time_point send_deadline = Clock::time_point::max();  // `send` after it began
};

// One step of a send: it ends at its own deadline or the send's, whichever comes first.
class Step {
 public:
  explicit Step(const SendTimes& times) : times_(&times), deadline_(Clock::now() + times.step) {}
  Clock::time_point until() const { return std::min(deadline_, times_->send_deadline); }
  bool over() const { return Clock::now() >= until(); }
  // The user's line for a step that reached until(): "PEER did not answer within 30 seconds
  // (DOING)", or "the send to PEER did not finish within 5 minutes (DOING)"; no parentheses
  // for an empty DOING.
  std::string TimedOutLine(std::string_view peer, std::string_view doing) const;

 private:
  const SendTimes* times_;
  Clock::time_point deadline_;
};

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
