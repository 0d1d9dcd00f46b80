#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/send/application_check.h"
#include "ftn/ftn_address.h"
#include "ftn/netmail_packet.h"
#include "network/network_profile.h"

// `--send FILE.APP`: the application file delivered to the network's coordinator as netmail
// over binkp, or written as a packet for a mailer of the user's own.
namespace kelvor::send {

struct SendRequest {
  std::string application_file;
  std::optional<std::string> from = std::nullopt;  // --from: the applicant's address
  std::optional<std::string> to = std::nullopt;    // --to: where the coordinator's node answers
  std::optional<std::string> packet =
      std::nullopt;  // --packet: write the packet there, connect nowhere
  // --verbose: each step, and each binkp frame in and out, a line on the standard error.
  bool verbose = false;
};

struct SendContext {
  std::string_view program;  // the program's name, first on every line
  std::string_view version;  // "0.1.0"
  // Writes one line (a step, or why it failed) to the standard error; UTF-8.
  std::function<void(const std::string& line)> say;
  // Each step of a send (connecting, each wait for the other side, each send) ends within
  // step_timeout, whatever the other side sends meanwhile; the whole send within send_timeout.
  std::chrono::milliseconds step_timeout{30'000};
  std::chrono::milliseconds send_timeout{300'000};
  std::time_t now = 0;
  std::uint32_t serial = 0;  // unique per send: the packet's name and the message's MSGID
};

inline constexpr int kSendDelivered = 0;
inline constexpr int kSendFailed = 1;
inline constexpr int kSendUsage = 2;
// The node took the netmail but not the application file: the coordinator has the
// application as a message, not as the file.
inline constexpr int kSendPartlyDelivered = 3;

// The netmail the application goes as: from the applicant (lines 9 and 10) at `from` to the
// echo coordinator ("Coordinator" when the network names none) at `to`, the subject naming
// the network and the applicant, the file's lines as its body; written at `now`.
ftn::NetmailMessage ApplicationMessage(const CheckedApplication& application,
                                       const ftn::FtnAddress& from, const ftn::FtnAddress& to,
                                       const network::NetworkSettings& settings, std::time_t now,
                                       std::uint32_t serial, std::string_view version);

// Runs the send; the exit status: kSendDelivered once the coordinator's node took both files
// (however the session ended after that; a line says so) or the packet is written,
// kSendUsage for what the command line, the network or the --packet name does not allow,
// kSendPartlyDelivered when the node took the netmail and not the file, kSendFailed for every
// other failure. Each failure says one line why and what the node holds.
int SendApplication(const SendRequest& request, const network::NetworkProfile& profile,
                    const SendContext& context);

}  // namespace kelvor::send
