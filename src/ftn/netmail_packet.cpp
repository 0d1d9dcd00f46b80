#include "ftn/netmail_packet.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/month_names.h"

namespace kelvor::ftn {
namespace {

// No product code is assigned to this program; 0xFE is the one for such programs.
constexpr std::uint16_t kProductCode = 0x00FE;
constexpr std::uint16_t kPacketType = 2;
constexpr std::uint16_t kMessageType = 2;
constexpr std::uint16_t kCapabilityWord = 0x0001;  // type 2+
constexpr std::uint16_t kAttributePrivate = 0x0001;
// The attribute bits FTS-0001 keeps in a packed message (Private, Crash, FileAttached, the
// unused bit 10, the receipt and audit requests); Local and the rest are the sending
// system's own, zeroed before packing.
constexpr std::uint16_t kPackedAttributes =
    0x0001 | 0x0002 | 0x0010 | 0x0400 | 0x1000 | 0x2000 | 0x4000;

void PutWord(std::string& out, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  out += static_cast<char>(word & 0xFF);
  out += static_cast<char>(word >> 8);
}

void PutByte(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
}

std::string WithoutNul(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

void PutField(std::string& out, std::string_view text, std::size_t room) {
  out += FitField(WithoutNul(text), room);
  out += '\0';
}

std::string PacketHeader(const NetmailMessage& message) {
  const FtnAddress& from = message.from;
  const FtnAddress& to = message.to;
  const std::tm& time = message.local_time;
  // A point's packet says net -1, its net moving to the auxiliary net.
  const bool from_point = from.point != 0;
  std::string out;
  PutWord(out, from.node);
  PutWord(out, to.node);
  PutWord(out, time.tm_year + 1900);
  PutWord(out, time.tm_mon);  // 0 to 11
  PutWord(out, time.tm_mday);
  PutWord(out, time.tm_hour);
  PutWord(out, time.tm_min);
  PutWord(out, time.tm_sec);
  PutWord(out, 0);  // baud
  PutWord(out, kPacketType);
  PutWord(out, from_point ? -1 : from.net);
  PutWord(out, to.net);
  PutByte(out, kProductCode & 0xFF);
  PutByte(out, message.version_major);
  out.append(8, '\0');  // no packet password
  PutWord(out, from.zone);
  PutWord(out, to.zone);
  PutWord(out, from_point ? from.net : 0);
  // The capability word's copy, its bytes swapped, that tells 2+ from other packet types.
  PutWord(out, ((kCapabilityWord & 0xFF) << 8) | (kCapabilityWord >> 8));
  PutByte(out, kProductCode >> 8);
  PutByte(out, message.version_minor);
  PutWord(out, kCapabilityWord);
  PutWord(out, from.zone);
  PutWord(out, to.zone);
  PutWord(out, from.point);
  PutWord(out, to.point);
  out.append(4, '\0');  // product data
  return out;
}

// "DD Mon YY  HH:MM:SS", the packed message's date.
std::string MessageDate(const std::tm& time) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02d %s %02d  %02d:%02d:%02d",
                std::clamp(time.tm_mday, 1, 31),
                base::kMonthAbbreviations[static_cast<std::size_t>(std::clamp(time.tm_mon, 0, 11))],
                std::clamp(time.tm_year % 100, 0, 99), std::clamp(time.tm_hour, 0, 23),
                std::clamp(time.tm_min, 0, 59), std::clamp(time.tm_sec, 0, 60));
  return text.data();
}

// "[-]hhmm": no sign for an offset east of UTC.
std::string UtcOffset(int minutes) {
  const int magnitude = std::clamp(minutes < 0 ? -minutes : minutes, 0, 99 * 60 + 59);
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%s%02d%02d", minutes < 0 ? "-" : "", magnitude / 60,
                magnitude % 60);
  return text.data();
}

std::string MessageText(const NetmailMessage& message) {
  std::array<char, 16> serial{};
  std::snprintf(serial.data(), serial.size(), "%08x", static_cast<unsigned>(message.serial));
  std::string text;
  const auto kludge = [&text](std::string_view line) {
    text += '\x01';
    text += line;
    text += '\r';
  };
  kludge("INTL " + FormatNodeAddress(message.to) + " " + FormatNodeAddress(message.from));
  if (message.to.point != 0) kludge("TOPT " + std::to_string(message.to.point));
  if (message.from.point != 0) kludge("FMPT " + std::to_string(message.from.point));
  kludge("MSGID: " + FormatFtnAddress(message.from) + " " + serial.data());
  kludge("PID: " + WithoutNul(message.program_id));
  kludge("CHRS: CP437 2");
  kludge("TZUTC: " + UtcOffset(message.utc_offset_minutes));
  for (const std::string& line : message.lines) {
    text += WithoutNul(line);
    text += '\r';
  }
  return text;
}

}  // namespace

std::string FitField(std::string_view text, std::size_t room) {
  return std::string(text.substr(0, room == 0 ? 0 : room - 1));
}

std::string WritePacket(const NetmailMessage& message) {
  std::string out = PacketHeader(message);
  PutWord(out, kMessageType);
  PutWord(out, message.from.node);
  PutWord(out, message.to.node);
  PutWord(out, message.from.net);
  PutWord(out, message.to.net);
  PutWord(out, kAttributePrivate & kPackedAttributes);
  PutWord(out, 0);  // cost
  out += MessageDate(message.local_time);
  out += '\0';
  PutField(out, message.to_name, kNameFieldBytes);
  PutField(out, message.from_name, kNameFieldBytes);
  PutField(out, message.subject, kSubjectFieldBytes);
  out += MessageText(message);
  out += '\0';
  PutWord(out, 0);  // the packet's end
  return out;
}

std::string PacketFileName(std::uint32_t serial) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "%08x.pkt", static_cast<unsigned>(serial));
  return name.data();
}

}  // namespace kelvor::ftn
