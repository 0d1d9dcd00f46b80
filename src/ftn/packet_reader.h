#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ftn/ftn_address.h"

// Reading a type 2 packet (FTS-0001, with the 2+ header's zones and points where its
// capability word says so) back into its packed netmail messages: what a coordinator's
// inbound holds after `--send`.
namespace kelvor::ftn {

struct PacketMessage {
  FtnAddress from;   // the zone from INTL (else the packet's), the point from FMPT
  FtnAddress to;     // likewise from INTL and TOPT
  std::string date;  // as the packet gives it: "DD Mon YY  HH:MM:SS"
  std::string to_name;
  std::string from_name;
  std::string subject;
  std::vector<std::string> kludges;  // the ^A lines, without the ^A
  std::vector<std::string> lines;    // every other line of the text, without its CR
};

struct Packet {
  FtnAddress from;
  FtnAddress to;
  std::vector<PacketMessage> messages;
};

// Why the bytes are not a packet, said for the user ("it ends inside message 2").
class PacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the packet: its 58-byte header, then packed messages of type 2 until the two zero
// bytes that end it. A line of the text ends with CR; a LF right after a CR is dropped with
// it, as some editors write CR LF. Throws PacketError with the reason.
Packet ReadPacket(std::string_view bytes);

}  // namespace kelvor::ftn
