// The netmail packet writer, and the address and endpoint readers, under any texts.
//
// Input: settings bytes (the serial, 4; the offset from UTC in minutes, 2, signed; the time,
// 6: years past 1900, month, day, hour, minute, second; the version, 2), then lines ended by
// LF: the sender's address, the addressee's, the sender's name, the addressee's, the subject,
// the program's id, then the body's lines. An address that is none gives the network's.
//
// Checked: an address or endpoint read back from its written form is the same; the packet,
// read field by field as a tosser reads it, has the header of a type 2+ packet with both
// addresses in their places, one packed message with those addresses, Private alone,
// a date of its 19 characters, the names and subject cut to their fields with their NUL
// bytes left out, a text of the kludges (INTL first, then the MSGID with the serial) and the
// body's lines each ended by CR, and nothing after the packet's end; the packet reader gives
// back the header's addresses, the names, the subject and (when no text holds a CR of its
// own) the message's addresses and the body's lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ftn/binkp_endpoint.h"
#include "ftn/ftn_address.h"
#include "ftn/netmail_packet.h"
#include "ftn/packet_reader.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"

namespace kelvor::fuzz {
namespace {

using ftn::FtnAddress;

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string_view LineAt(const std::vector<std::string_view>& lines, std::size_t index) {
  return index < lines.size() ? lines[index] : std::string_view();
}

FtnAddress AddressOr(std::string_view text, const FtnAddress& otherwise) {
  const auto address = ftn::ParseFtnAddress(text);
  if (!address) return otherwise;
  Require(address->zone >= 1 && address->zone <= ftn::kMostAddressPart &&
              address->net <= ftn::kMostAddressPart && address->node <= ftn::kMostAddressPart &&
              address->point <= ftn::kMostAddressPart,
          "an address's parts are in range");
  Require(ftn::ParseFtnAddress(ftn::FormatFtnAddress(*address)) == address,
          "an address reads back from its written form");
  return *address;
}

void CheckEndpoint(std::string_view text) {
  const auto endpoint = ftn::ParseBinkpEndpoint(text);
  if (!endpoint) return;
  Require(!endpoint->host.empty() && endpoint->port >= 1 && endpoint->port <= 65535,
          "an endpoint has a host and a port");
  Require(ftn::ParseBinkpEndpoint(ftn::FormatBinkpEndpoint(*endpoint)) == endpoint,
          "an endpoint reads back from its written form");
}

std::string WithoutNul(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

// The packet read front to back as a tosser reads it.
class PacketReader {
 public:
  explicit PacketReader(std::string_view bytes) : bytes_(bytes) {}

  int Word() {
    Require(at_ + 2 <= bytes_.size(), "the packet holds every field");
    const int word = static_cast<unsigned char>(bytes_[at_]) |
                     (static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
    at_ += 2;
    return word;
  }

  // A NUL-terminated text of at most `room` bytes, its NUL included.
  std::string_view Text(std::size_t room) {
    const std::size_t end = bytes_.find('\0', at_);
    Require(end != std::string_view::npos, "every text field ends with NUL");
    Require(end - at_ < room, "a text field keeps to its room");
    const std::string_view text = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    return text;
  }

  void Skip(std::size_t count) { at_ += count; }
  std::size_t at() const { return at_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

void CheckHeader(PacketReader& in, const ftn::NetmailMessage& message) {
  const FtnAddress& from = message.from;
  const FtnAddress& to = message.to;
  Require(in.size() >= 58, "the packet has its 58-byte header");
  Require(in.Word() == from.node && in.Word() == to.node, "the header's nodes");
  in.Skip(14);  // the date and the baud
  Require(in.Word() == 2, "packet type 2");
  Require(in.Word() == (from.point != 0 ? 0xFFFF : from.net), "the header's sender's net");
  Require(in.Word() == to.net, "the header's addressee's net");
  in.Skip(10);  // product code and revision, password
  Require(in.Word() == from.zone && in.Word() == to.zone, "the header's zones");
  Require(in.Word() == (from.point != 0 ? from.net : 0), "the auxiliary net of a point");
  Require(in.Word() == 0x0100, "the capability word's swapped copy");
  in.Skip(2);  // product code and revision
  Require(in.Word() == 0x0001, "the capability word says 2+");
  Require(in.Word() == from.zone && in.Word() == to.zone, "the 2+ zones");
  Require(in.Word() == from.point && in.Word() == to.point, "the 2+ points");
  in.Skip(4);  // product data
}

std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

void CheckMessage(PacketReader& in, const ftn::NetmailMessage& message) {
  const FtnAddress& from = message.from;
  const FtnAddress& to = message.to;
  Require(in.Word() == 2, "message type 2");
  Require(in.Word() == from.node && in.Word() == to.node, "the message's nodes");
  Require(in.Word() == from.net && in.Word() == to.net, "the message's nets");
  Require(in.Word() == 0x0001, "Private, and no bit a packed message does not keep (Local)");
  Require(in.Word() == 0, "no cost");
  Require(in.Text(20).size() == 19, "a date of 19 characters");
  Require(in.Text(36) == ftn::FitField(WithoutNul(message.to_name), 36),
          "the addressee's name, cut to its field");
  Require(in.Text(36) == ftn::FitField(WithoutNul(message.from_name), 36),
          "the sender's name, cut to its field");
  Require(in.Text(72) == ftn::FitField(WithoutNul(message.subject), 72),
          "the subject, cut to its field");
  const std::string_view text = in.Text(std::string::npos);
  Require(text.starts_with("\x01INTL " + ftn::FormatNodeAddress(to) + " " +
                           ftn::FormatNodeAddress(from) + "\r"),
          "the text starts with INTL: the addressee's node, then the sender's");
  Require(text.find("\r\x01MSGID: " + ftn::FormatFtnAddress(from) + " " + Hex8(message.serial) +
                    "\r") != std::string_view::npos,
          "the MSGID names the sender and the serial");
  std::string body;
  for (const std::string& line : message.lines) body += WithoutNul(line) + "\r";
  Require(text.ends_with(body), "the text ends with the body's lines, each ended by CR");
  Require(in.Word() == 0, "the packet's end");
  Require(in.at() == in.size(), "nothing after the packet's end");
}

// Whether the texts hold nothing that would cut the text's lines elsewhere when read.
bool LinesReadBack(const ftn::NetmailMessage& message) {
  if (message.program_id.find('\r') != std::string::npos) return false;
  for (const std::string& text : message.lines) {
    const std::string line = WithoutNul(text);
    if (line.find('\r') != std::string::npos || line.starts_with('\n') ||
        line.starts_with('\x01')) {
      return false;
    }
  }
  return true;
}

void CheckReadBack(const std::string& bytes, const ftn::NetmailMessage& message) {
  const ftn::Packet packet = ftn::ReadPacket(bytes);
  Require(packet.from == message.from && packet.to == message.to,
          "the reader finds the header's addresses");
  Require(packet.messages.size() == 1, "the reader finds the one message");
  const ftn::PacketMessage& read = packet.messages[0];
  // A text with a CR of its own followed by ^A makes a kludge line of its rest (an INTL or
  // TOPT of its own): the addresses and the lines are the message's only without one.
  const bool clean = LinesReadBack(message);
  Require(!clean || (read.from == message.from && read.to == message.to),
          "the reader finds the message's addresses");
  Require(read.from_name == ftn::FitField(WithoutNul(message.from_name), 36) &&
              read.to_name == ftn::FitField(WithoutNul(message.to_name), 36) &&
              read.subject == ftn::FitField(WithoutNul(message.subject), 72),
          "the reader finds the names and the subject");
  if (!clean) return;
  std::vector<std::string> body;
  for (const std::string& line : message.lines) body.push_back(WithoutNul(line));
  Require(read.lines == body, "the reader finds the body's lines");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  FuzzBytes input(data, size);
  ftn::NetmailMessage message;
  for (int i = 0; i < 4; ++i) message.serial = (message.serial << 8) | input.Byte();
  message.utc_offset_minutes = static_cast<std::int16_t>(input.Byte() << 8 | input.Byte());
  message.local_time.tm_year = input.Byte();
  message.local_time.tm_mon = input.Byte();
  message.local_time.tm_mday = input.Byte();
  message.local_time.tm_hour = input.Byte();
  message.local_time.tm_min = input.Byte();
  message.local_time.tm_sec = input.Byte();
  message.version_major = input.Byte();
  message.version_minor = input.Byte();

  const std::vector<std::string_view> lines = LinesOf(input.Take(size));
  CheckEndpoint(LineAt(lines, 0));
  message.from = AddressOr(LineAt(lines, 0), {1, 3941, 9999, 0});
  message.to = AddressOr(LineAt(lines, 1), {1, 3941, 17, 0});
  message.from_name = LineAt(lines, 2);
  message.to_name = LineAt(lines, 3);
  message.subject = LineAt(lines, 4);
  message.program_id = LineAt(lines, 5);
  for (std::size_t i = 6; i < lines.size(); ++i) message.lines.emplace_back(lines[i]);

  const std::string packet = ftn::WritePacket(message);
  PacketReader in(packet);
  CheckHeader(in, message);
  CheckMessage(in, message);
  CheckReadBack(packet, message);
  Require(ftn::PacketFileName(message.serial) == Hex8(message.serial) + ".pkt",
          "the packet's name is its serial's eight hex digits and .pkt");
  return 0;
}
