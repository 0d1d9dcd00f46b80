#pragma once

#include <chrono>

#include "delivery/binkp_endpoint.h"
#include "delivery/link.h"

namespace kelvor::delivery {

// A TCP connection (IPv4 or IPv6, whichever the name gives first that answers).
class TcpLink final : public Link {
 public:
  // Connects within `timeout`; throws DeliveryError with the user's line when the name does
  // not resolve, every address refuses, or none answers in time.
  TcpLink(const BinkpEndpoint& endpoint, std::chrono::milliseconds timeout);
  ~TcpLink() override;
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  void Send(std::string_view bytes, Clock::time_point deadline) override;
  std::size_t Receive(std::span<char> into, Clock::time_point deadline) override;
  void Close(Clock::time_point deadline) override;

 private:
  int fd_ = -1;
};

}  // namespace kelvor::delivery
