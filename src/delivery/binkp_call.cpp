#include "delivery/binkp_call.h"

#include "delivery/tcp_link.h"

namespace kelvor::delivery {

SessionOutcome CallAndSend(const ftn::BinkpEndpoint& endpoint, const SessionIdentity& identity,
                           std::span<const OutboundFile> files, SessionOptions options,
                           const Progress& progress) {
  options.peer_name = ftn::FormatBinkpEndpoint(endpoint);
  options.times.send_deadline = Clock::now() + options.times.send;
  progress("connecting to " + options.peer_name);
  TcpLink link(endpoint, options.times, options.trace);
  return SendFiles(link, identity, files, options, progress);
}

}  // namespace kelvor::delivery
