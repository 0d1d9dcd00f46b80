#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "delivery/link.h"
#include "ftn/ftn_address.h"

// The calling side of a binkp session that sends files and takes none: the handshake
// (system lines, our address, the password "-" of a non-secure session), each file with the
// wait for its receipt, and the end of the batch both ways. Whatever the other side offers is
// refused with M_SKIP and its bytes are dropped: nothing it sends is ever written anywhere.
namespace kelvor::delivery {

struct SessionIdentity {
  ftn::FtnAddress address;  // presented in M_ADR, in 4D form
  std::string system_name;  // SYS
  std::string sysop;        // ZYZ
  std::string location;     // LOC
  std::string mailer;       // VER: the program's name and version, "name/1.2.3"
};

struct OutboundFile {
  std::string name;  // as the file system stores it; WireFileName makes the name sent
  std::string bytes;
  std::int64_t modified = 0;  // Unix time
};

// One line for the user a step (connected, each file sent, each receipt).
using Progress = std::function<void(const std::string& line)>;

struct SessionOptions {
  std::string peer_name;             // how the user's lines name the other side: its host and port
  ftn::FtnAddress expected_address;  // the node we mean to reach; it must present it
  SendTimes times;
  std::time_t now = 0;  // for the TIME line
  // The trace (--send --verbose): a line for each step ("step: waiting for its address") and
  // each frame sent and received ("binkp out: M_ADR 1:3941/9999"); none when empty.
  Progress trace;
};

struct SessionOutcome {
  std::string remote_address;  // the address the other side presented that we meant
  std::string remote_system;   // its SYS, made printable; empty when it sent none
  std::string remote_sysop;    // its ZYZ, the same
  // Why the session did not end as binkp ends one (both batches ended, the link closed)
  // although every file got its receipt: the other side holds them all. Empty when it did.
  std::string unclean_end;
};

// Runs the session on `link`; returns once every file got its receipt (M_GOT). Throws
// DeliveryError with the user's line for every other end, naming the files the other side
// took before it. A file it refuses (M_SKIP) ends the sending; the session is still ended
// properly (M_EOB both ways) before the error is thrown.
SessionOutcome SendFiles(Link& link, const SessionIdentity& identity,
                         std::span<const OutboundFile> files, const SessionOptions& options,
                         const Progress& progress);

// The other side's text made safe to print on a terminal: printable ASCII only (anything
// else a '?'), at most `most` characters.
std::string PrintableText(std::string_view text, std::size_t most = 80);

}  // namespace kelvor::delivery
