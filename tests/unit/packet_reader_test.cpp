/*
 * Checks ReadPacket against two sources of bytes: what WritePacket makes of a NetmailMessage, and
 * packets patched by hand at fixed offsets. Addresses, names, text lines and kludges must come
 * back from the round trip, and a plainer packet with two messages must read as well. Damaged
 * packets must raise PacketError with the exact reason. The patched offsets rest on the writer's
 * layout: a 58-byte header, the messages, then two zero bytes as the end.
 */
#include "ftn/packet_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftn/netmail_packet.h"

namespace kelvor::ftn {
namespace {

// The tm fields follow the C convention: year 126 counts from 1900 and month 11 from January as 0,
// so the packet's date reads "03 Dec 26". The hour, minute and second are not set here, and the
// tests expect them as 00:00:00. The addressee's name holds bytes above 0x7F, which must pass
// through unchanged.
NetmailMessage Message(FtnAddress from, FtnAddress to, std::vector<std::string> lines) {
  NetmailMessage message;
  message.from = from;
  message.to = to;
  message.from_name = "John Smith";
  message.to_name = "Odile Br\x84nnstr\x94m";
  message.subject = "TamarackNet application from John Smith";
  message.lines = std::move(lines);
  message.local_time.tm_year = 126;
  message.local_time.tm_mon = 11;
  message.local_time.tm_mday = 3;
  message.serial = 0x1A2B3C4D;
  message.program_id = "KELVOR 0.1.0";
  return message;
}

TEST(PacketReaderTest, ReadsBackWhatTheWriterWrote) {
  struct Case {
    FtnAddress from;
    FtnAddress to;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{1, 3941, 9999, 0}, {1, 3941, 17, 0}, {"TamarackNet Application for John Smith", "", " "}},
      // A point sends: net -1 in the header, its net in the auxiliary field, FMPT.
      {{2, 5020, 1042, 7}, {1, 3941, 17, 0}, {"one line"}},
      {{1, 3941, 9999, 0}, {3, 640, 305, 12}, {}},
      {{1, 1, 1, 0}, {1, 1, 2, 0}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    const NetmailMessage written = Message(c.from, c.to, c.lines);
    const Packet packet = ReadPacket(WritePacket(written));
    EXPECT_EQ(packet.from, c.from);
    EXPECT_EQ(packet.to, c.to);
    // ASSERT rather than EXPECT: it leaves the test on a wrong count, so the index below never
    // reaches past an empty vector.
    ASSERT_EQ(packet.messages.size(), 1U);
    const PacketMessage& message = packet.messages[0];
    EXPECT_EQ(message.from, c.from);
    EXPECT_EQ(message.to, c.to);
    EXPECT_EQ(message.date, "03 Dec 26  00:00:00");
    EXPECT_EQ(message.from_name, written.from_name);
    EXPECT_EQ(message.to_name, written.to_name);
    EXPECT_EQ(message.subject, written.subject);
    // Empty lines and a line of one space must survive, and the kludges must not turn up among the
    // text lines.
    EXPECT_EQ(message.lines, c.lines);
    ASSERT_FALSE(message.kludges.empty());
    EXPECT_TRUE(message.kludges[0].starts_with("INTL "));
  }
}

// A packet as a program of old writes it: no capability word, the zones in the type 2
// header's own fields; two messages, the second's text in CR LF lines; the zone of a message
// from INTL.
TEST(PacketReaderTest, ReadsAPlainTypeTwoPacketOfSeveralMessages) {
  std::string packet = WritePacket(Message({1, 3941, 9999, 0}, {1, 3941, 17, 0}, {"first"}));
  packet.replace(40, 2, "\0\0", 2);  // no capability word's copy
  // Bytes 44 to 57 are the last 14 of the 58-byte header. Zeroing them keeps the length, so the
  // first message still starts at 58.
  packet.replace(44, 14, std::string(14, '\0'));
  packet.resize(packet.size() - 2);  // the end, to add a second message
  // The numbers are little-endian words: type 2, from node 1, to node 17 (0x11), from net 5, to
  // net 3941 (0x0F65), then four zero bytes. The explicit lengths keep the zero bytes that a plain
  // literal would cut off. No zone stands here; INTL names the destination first and the origin
  // second, which makes the sender 2:5/1.
  std::string second = std::string("\x02\x00", 2) +
                       std::string("\x01\x00\x11\x00\x05\x00\x65\x0F", 8) + std::string(4, '\0') +
                       "01 Jan 99  00:00:00" + '\0' + "Sysop" + '\0' + "Jane" + '\0' + "hello" +
                       '\0' + "\x01INTL 1:3941/17 2:5/1\r\nline one\r\nline two\r" + '\0';
  // The two zero bytes end the packet, so the text after them must not be read as a third message.
  packet += second + std::string(2, '\0') + "padding";
  const Packet read = ReadPacket(packet);
  EXPECT_EQ(read.from, (FtnAddress{1, 3941, 9999, 0}));
  ASSERT_EQ(read.messages.size(), 2U);
  EXPECT_EQ(read.messages[0].lines, std::vector<std::string>{"first"});
  const PacketMessage& message = read.messages[1];
  EXPECT_EQ(message.from, (FtnAddress{2, 5, 1, 0}));
  EXPECT_EQ(message.to, (FtnAddress{1, 3941, 17, 0}));
  EXPECT_EQ(message.from_name, "Jane");
  EXPECT_EQ(message.to_name, "Sysop");
  EXPECT_EQ(message.kludges, std::vector<std::string>{"INTL 1:3941/17 2:5/1"});
  EXPECT_EQ(message.lines, (std::vector<std::string>{"line one", "line two"}));
}

TEST(PacketReaderTest, SaysWhyBytesAreNoPacket) {
  const std::string good = WritePacket(Message({1, 3941, 9999, 0}, {1, 3941, 17, 0}, {"a line"}));
  const std::size_t message = 58;
  const std::size_t names = message + 14 + 20;  // the date "03 Dec 26  00:00:00" and its NUL
  // Overwrites bytes in place in a copy of the good packet, so its length and the offsets behind
  // the patch stay the same.
  const auto with = [&](std::size_t at, const std::string& bytes) {
    std::string packet = good;
    packet.replace(at, bytes.size(), bytes);
    return packet;
  };
  // The cuts move forward through the packet: one byte short of the header, the header alone, 9
  // bytes into the message's 14 fixed ones, 4 into the first name, then before the text's closing
  // NUL and between the two end bytes. The runs of 'x' cover a field's NUL, so no end is found
  // within its 20 or 36 bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "it is 0 bytes long, shorter than a packet's header"},
      {good.substr(0, 57), "it is 57 bytes long, shorter than a packet's header"},
      {with(18, std::string("\x01\x00", 2)), "its header says packet type 1, not 2"},
      {good.substr(0, 58), "it ends inside its first message"},
      {with(message, std::string("\x03\x00", 2)), "message 1 is of type 3, not 2"},
      {good.substr(0, message + 9), "it ends inside message 1"},
      {good.substr(0, names + 4), "it ends inside message 1"},
      {good.substr(0, good.size() - 3), "it ends inside message 1"},
      {good.substr(0, good.size() - 1),
       "it ends inside what follows message 1, without the packet's end"},
      {with(message + 14, std::string(20, 'x')),
       "the date of message 1 is longer than its 20 bytes"},
      {with(names, std::string(36, 'x')),
       "the addressee's name of message 1 is longer than its 36 bytes"},
  };
  for (const auto& [bytes, reason] : cases) {
    try {
      ReadPacket(bytes);
      ADD_FAILURE() << "read: " << reason;
    } catch (const PacketError& error) {
      EXPECT_EQ(error.what(), reason);
    }
  }
}

}  // namespace
}  // namespace kelvor::ftn
