#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "ftn/ftn_address.h"

// One netmail message in a type 2+ packet: the packet header with the 2+ capability word, the
// message in the packed form tossers read, and the packet's end.
namespace kelvor::ftn {

// The room of the packed message's text fields, their closing NUL included.
inline constexpr std::size_t kNameFieldBytes = 36;
inline constexpr std::size_t kSubjectFieldBytes = 72;

struct NetmailMessage {
  FtnAddress from;
  FtnAddress to;
  std::string from_name;  // code page 437, each cut to its field's room
  std::string to_name;
  std::string subject;
  std::vector<std::string> lines;  // the body, each line ended with CR in the packet
  // When it was written: the local time and its offset from UTC, in minutes east.
  std::tm local_time{};
  int utc_offset_minutes = 0;
  // Unique per message (the MSGID's serial) and per packet (its file name).
  std::uint32_t serial = 0;
  std::string program_id;  // the PID kludge: the program's name and version
  std::uint8_t version_major = 0;
  std::uint8_t version_minor = 0;
};

// The packet's bytes. NUL bytes in the texts (which would end a field early) are left out.
std::string WritePacket(const NetmailMessage& message);

// The name mailers give a packet: the serial as eight hexadecimal digits, then ".pkt".
std::string PacketFileName(std::uint32_t serial);

// The text cut to a NUL-terminated field of `room` bytes.
std::string FitField(std::string_view text, std::size_t room);

}  // namespace kelvor::ftn
