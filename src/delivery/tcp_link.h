#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/unique_fd.h"
#include "delivery/link.h"
#include "ftn/binkp_endpoint.h"

namespace kelvor::delivery {

// A TCP connection (IPv4 or IPv6: the first of the name's addresses to answer, tried as
// tcp_connect.h says).
class TcpLink final : public Link {
 public:
  // Connects, each address within a step's time and all within the send's; throws
  // DeliveryError with the user's line when the name does not resolve, every address
  // refuses, or none answers in time. `trace`, when given, hears each step: the look-up,
  // the addresses found, the one that answered.
  TcpLink(const ftn::BinkpEndpoint& endpoint, const SendTimes& times,
          const std::function<void(const std::string& line)>& trace = {});
  ~TcpLink() override;
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  void Send(std::string_view bytes, Clock::time_point deadline) override;
  std::size_t Receive(std::span<char> into, Clock::time_point deadline) override;
  void Close(Clock::time_point deadline) override;

 private:
  base::UniqueFd fd_;
};

}  // namespace kelvor::delivery
