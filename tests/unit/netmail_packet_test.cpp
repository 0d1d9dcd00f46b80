#include "ftn/netmail_packet.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvor::ftn {
namespace {

int WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset)) |
         (static_cast<unsigned char>(bytes.at(offset + 1)) << 8);
}

NetmailMessage SampleMessage() {
  NetmailMessage message;
  message.from = {1, 3941, 9999, 0};
  message.to = {1, 3941, 17, 0};
  message.from_name = "John Smith";
  message.to_name = "Odile Br\x84nnstr\x94m";
  message.subject = "TamarackNet application from John Smith";
  message.lines = {"TamarackNet Application for John Smith", "", " "};
  message.local_time.tm_year = 126;
  message.local_time.tm_mon = 11;
  message.local_time.tm_mday = 3;
  message.local_time.tm_hour = 8;
  message.local_time.tm_min = 5;
  message.local_time.tm_sec = 9;
  message.utc_offset_minutes = -300;
  message.serial = 0x1A2B3C4D;
  message.program_id = "KELVOR 0.1.0";
  message.version_major = 0;
  message.version_minor = 1;
  return message;
}

constexpr std::size_t kHeaderBytes = 58;

TEST(NetmailPacketTest, HeaderIsTypeTwoPlus) {
  const std::string packet = WritePacket(SampleMessage());
  const std::vector<std::pair<std::size_t, int>> words = {
      {0, 9999},    {2, 17}, {4, 2026}, {6, 11},      {8, 3},     {10, 8},
      {12, 5},      {14, 9}, {16, 0},   {18, 2},      {20, 3941}, {22, 3941},
      {34, 1},      {36, 1}, {38, 0},   {40, 0x0100},  // the capability word's byte-swapped copy
      {44, 0x0001},                                    // the capability word: 2+
      {46, 1},      {48, 1}, {50, 0},   {52, 0}};
  for (const auto& [offset, value] : words) {
    EXPECT_EQ(WordAt(packet, offset), value) << "word at " << offset;
  }
  EXPECT_EQ(static_cast<unsigned char>(packet[24]), 0xFE);  // no product code of its own
  EXPECT_EQ(packet[25], 0);                                 // version 0.1
  EXPECT_EQ(packet[43], 1);
  EXPECT_EQ(packet.substr(26, 8), std::string(8, '\0'));  // no password
}

TEST(NetmailPacketTest, MessageIsPackedWithKludgesThenBody) {
  const std::string packet = WritePacket(SampleMessage());
  const std::string message = packet.substr(kHeaderBytes);
  EXPECT_EQ(WordAt(message, 0), 2);
  EXPECT_EQ(WordAt(message, 2), 9999);
  EXPECT_EQ(WordAt(message, 4), 17);
  EXPECT_EQ(WordAt(message, 6), 3941);
  EXPECT_EQ(WordAt(message, 8), 3941);
  EXPECT_EQ(WordAt(message, 10), 0x0001);  // Private; Local (0x0100) is not kept when packed
  EXPECT_EQ(WordAt(message, 12), 0);
  const std::string expected_rest =
      std::string("03 Dec 26  08:05:09\0", 20) + std::string("Odile Br\x84nnstr\x94m\0", 17) +
      std::string("John Smith\0", 11) + "TamarackNet application from John Smith" + '\0' +
      "\x01INTL 1:3941/17 1:3941/9999\r"
      "\x01MSGID: 1:3941/9999 1a2b3c4d\r"
      "\x01PID: KELVOR 0.1.0\r"
      "\x01"
      "CHRS: CP437 2\r"
      "\x01TZUTC: -0500\r"
      "TamarackNet Application for John Smith\r\r \r" +
      std::string("\0\0\0", 3);
  EXPECT_EQ(message.substr(14), expected_rest);
}

TEST(NetmailPacketTest, PointsAreAddressedAsTypeTwoPlusHasThem) {
  NetmailMessage message = SampleMessage();
  message.from = {2, 5020, 1042, 7};
  message.to = {1, 3941, 17, 3};
  message.utc_offset_minutes = 90;
  const std::string packet = WritePacket(message);
  EXPECT_EQ(WordAt(packet, 20), 0xFFFF);  // a point's packet: net -1 ...
  EXPECT_EQ(WordAt(packet, 38), 5020);    // ... and its net as the auxiliary net
  EXPECT_EQ(WordAt(packet, 50), 7);
  EXPECT_EQ(WordAt(packet, 52), 3);
  EXPECT_EQ(WordAt(packet, 34), 2);
  EXPECT_EQ(WordAt(packet, 46), 2);
  EXPECT_EQ(WordAt(packet, kHeaderBytes + 6), 5020);  // the message keeps the real net
  EXPECT_NE(packet.find("\x01INTL 1:3941/17 2:5020/1042\r\x01TOPT 3\r\x01"
                        "FMPT 7\r"
                        "\x01MSGID: 2:5020/1042.7 1a2b3c4d\r"),
            std::string::npos);
  EXPECT_NE(packet.find("\x01TZUTC: 0130\r"), std::string::npos);  // east: no sign
}

TEST(NetmailPacketTest, TextsAreCutToTheirFieldsAndKeepNoNul) {
  NetmailMessage message = SampleMessage();
  message.to_name = std::string(40, 'T');
  message.from_name = std::string("Jo\0hn", 5);
  message.subject = std::string(80, 'S');
  message.lines = {std::string("a\0b", 3)};
  const std::string packet = WritePacket(message);
  const std::string fields = packet.substr(kHeaderBytes + 14 + 20);
  EXPECT_EQ(fields.substr(0, 36), std::string(35, 'T') + '\0');
  EXPECT_EQ(fields.substr(36, 5), std::string("John\0", 5));
  EXPECT_EQ(fields.substr(41, 72), std::string(71, 'S') + '\0');
  EXPECT_NE(packet.find("\rab\r\0\0\0"), std::string::npos);
  EXPECT_EQ(FitField("abc", 3), "ab");
  EXPECT_EQ(FitField("abc", 0), "");
}

TEST(NetmailPacketTest, PacketNamesAreEightHexDigits) {
  EXPECT_EQ(PacketFileName(0x1A2B3C4D), "1a2b3c4d.pkt");
  EXPECT_EQ(PacketFileName(0), "00000000.pkt");
  EXPECT_EQ(PacketFileName(0xFFFFFFFF), "ffffffff.pkt");
}

}  // namespace
}  // namespace kelvor::ftn
