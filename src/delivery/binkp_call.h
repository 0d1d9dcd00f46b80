#pragma once

#include "delivery/binkp_session.h"
#include "ftn/binkp_endpoint.h"

namespace kelvor::delivery {

// Connects to the endpoint (saying so first) and runs the session there. Throws
// DeliveryError with the user's line for every failure, the connection's included.
SessionOutcome CallAndSend(const ftn::BinkpEndpoint& endpoint, const SessionIdentity& identity,
                           std::span<const OutboundFile> files, SessionOptions options,
                           const Progress& progress);

}  // namespace kelvor::delivery
