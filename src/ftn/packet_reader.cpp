#include "ftn/packet_reader.h"

#include <cstdint>
#include <optional>

#include "base/decimal.h"

namespace kelvor::ftn {
namespace {

constexpr std::size_t kHeaderBytes = 58;
constexpr int kPacketType = 2;
constexpr int kMessageType = 2;
constexpr int kPointNet = 0xFFFF;  // a point's packet says net -1
// The packed message's variable fields, each with its closing NUL.
constexpr std::size_t kDateRoom = 20;
constexpr std::size_t kNameRoom = 36;
constexpr std::size_t kSubjectRoom = 72;

int WordAt(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  int Word(const std::string& where) {
    if (at_ + 2 > bytes_.size()) throw PacketError("it ends inside " + where);
    const int word = WordAt(bytes_, at_);
    at_ += 2;
    return word;
  }

  // A text ended by NUL, of at most room - 1 bytes (room 0: no bound).
  std::string Text(std::size_t room, const std::string& what, const std::string& where) {
    const std::size_t end = bytes_.find('\0', at_);
    if (end == std::string_view::npos) throw PacketError("it ends inside " + where);
    if (room != 0 && end - at_ >= room) {
      throw PacketError("the " + what + " of " + where + " is longer than its " +
                        std::to_string(room) + " bytes");
    }
    std::string text(bytes_.substr(at_, end - at_));
    at_ = end + 1;
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// "zone:net/node" of an INTL kludge; only its zone is taken.
std::optional<int> ZoneOf(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return base::ParseDecimal<int>(address.substr(0, colon));
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) parts.emplace_back(text.substr(start));
  return parts;
}

// The zones and points the kludges give the message's two ends.
void ApplyKludges(PacketMessage& message) {
  for (const std::string& kludge : message.kludges) {
    const std::vector<std::string> words = Split(kludge, ' ');
    if (words.size() == 3 && words[0] == "INTL") {
      if (const auto zone = ZoneOf(words[1])) message.to.zone = *zone;
      if (const auto zone = ZoneOf(words[2])) message.from.zone = *zone;
    } else if (words.size() == 2 && words[0] == "FMPT") {
      if (const auto point = base::ParseDecimal<int>(words[1])) message.from.point = *point;
    } else if (words.size() == 2 && words[0] == "TOPT") {
      if (const auto point = base::ParseDecimal<int>(words[1])) message.to.point = *point;
    }
  }
}

void SplitText(std::string_view text, PacketMessage& message) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with('\x01')) {
      message.kludges.emplace_back(line.substr(1));
    } else {
      message.lines.emplace_back(line);
    }
    start = end + 1;
    if (ended && start < text.size() && text[start] == '\n') ++start;
  }
}

Packet Header(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) {
    throw PacketError("it is " + std::to_string(bytes.size()) +
                      " bytes long, shorter than a packet's header");
  }
  const int type = WordAt(bytes, 18);
  if (type != kPacketType) {
    throw PacketError("its header says packet type " + std::to_string(type) + ", not 2");
  }
  Packet packet;
  packet.from.node = WordAt(bytes, 0);
  packet.to.node = WordAt(bytes, 2);
  packet.from.net = WordAt(bytes, 20);
  packet.to.net = WordAt(bytes, 22);
  const int capability = WordAt(bytes, 44);
  const int copy = WordAt(bytes, 40);
  const bool two_plus = (capability & 1) != 0 && capability == (((copy & 0xFF) << 8) | (copy >> 8));
  if (two_plus) {
    packet.from.zone = WordAt(bytes, 46);
    packet.to.zone = WordAt(bytes, 48);
    packet.from.point = WordAt(bytes, 50);
    packet.to.point = WordAt(bytes, 52);
    if (packet.from.net == kPointNet && packet.from.point != 0) packet.from.net = WordAt(bytes, 38);
  } else {
    packet.from.zone = WordAt(bytes, 34);
    packet.to.zone = WordAt(bytes, 36);
  }
  return packet;
}

}  // namespace

Packet ReadPacket(std::string_view bytes) {
  Packet packet = Header(bytes);
  Cursor in(bytes.substr(kHeaderBytes));
  for (;;) {
    const std::string where = "message " + std::to_string(packet.messages.size() + 1);
    const int type = in.Word(packet.messages.empty() ? "its first message"
                                                     : "what follows message " +
                                                           std::to_string(packet.messages.size()) +
                                                           ", without the packet's end");
    if (type == 0) break;
    if (type != kMessageType) {
      throw PacketError(where + " is of type " + std::to_string(type) + ", not 2");
    }
    PacketMessage message;
    message.from.node = in.Word(where);
    message.to.node = in.Word(where);
    message.from.net = in.Word(where);
    message.to.net = in.Word(where);
    in.Word(where);  // attributes
    in.Word(where);  // cost
    message.from.zone = packet.from.zone;
    message.to.zone = packet.to.zone;
    message.date = in.Text(kDateRoom, "date", where);
    message.to_name = in.Text(kNameRoom, "addressee's name", where);
    message.from_name = in.Text(kNameRoom, "sender's name", where);
    message.subject = in.Text(kSubjectRoom, "subject", where);
    SplitText(in.Text(0, "text", where), message);
    ApplyKludges(message);
    packet.messages.push_back(std::move(message));
  }
  // Whatever follows the end (padding some programs add) is not read.
  return packet;
}

}  // namespace kelvor::ftn
