#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line/program_options.h"
#include "send_run.h"
#include "support/crashmail_tosser.h"

// The packet as a real tosser reads it: Debian's crashmail tosses it into a netmail area of
// *.MSG files, and the stored message says who wrote to whom, from where to where, about what.
namespace kelvor::test_support {
namespace {

// The application's lines, each ended with CR as a message body has them.
std::string BodyOf(const std::string& application) {
  std::string body;
  for (const char c : application) {
    if (c != '\n') body += c;
  }
  return body;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

struct TossCase {
  const char* name;
  std::string application;  // the file's bytes
  std::vector<std::string> extra_arguments;
  std::string from_name;  // code page 437, as stored
  std::string subject;
  int orig_zone, orig_net, orig_node, orig_point;
  // The control lines ahead of PID, CHRS and TZUTC; MSGID's serial written as S.
  std::string kludges;
};

std::ostream& operator<<(std::ostream& out, const TossCase& c) {
  return out << c.name;
}

// The control lines every message ends its kludges with.
const std::string kTail = "\x01PID: KELVOR " + std::string(command_line::ProgramVersion()) +
                          "\r\x01"
                          "CHRS: CP437 2\r\x01TZUTC: Z\r";

class TosserTest : public ::testing::TestWithParam<TossCase> {};

TEST_P(TosserTest, CrashmailStoresTheNetmailAsSent) {
  const TossCase& c = GetParam();
  TempDirectory directory;
  const std::string application = directory.path() + "/SMITH.APP";
  const std::string packet = directory.path() + "/out.pkt";
  { std::ofstream(application, std::ios::binary) << c.application; }
  std::vector<std::string> arguments = {"--send", application, "--packet", packet};
  arguments.insert(arguments.end(), c.extra_arguments.begin(), c.extra_arguments.end());
  const CommandResult run = RunSend(KELVOR_EXAMPLE_BINARY, arguments);
  ASSERT_TRUE(run.status.has_value());
  ASSERT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.standard_error;

  const TossResult tossed = TossWithCrashmail(ReadFileBytes(packet), "1a2b3c4d.pkt", "1:3941/17");
  ASSERT_EQ(tossed.netmail.size(), 1U) << tossed.log;
  EXPECT_TRUE(tossed.bad.empty()) << tossed.log;
  const StoredNetmail& mail = tossed.netmail[0];
  EXPECT_EQ(mail.to_name, "Odile Br\x84nnstr\x94m");
  EXPECT_EQ(mail.from_name, c.from_name);
  EXPECT_EQ(mail.subject, c.subject);
  EXPECT_EQ(std::vector<int>({mail.dest_zone, mail.dest_net, mail.dest_node, mail.dest_point}),
            std::vector<int>({1, 3941, 17, 0}));
  EXPECT_EQ(std::vector<int>({mail.orig_zone, mail.orig_net, mail.orig_node, mail.orig_point}),
            std::vector<int>({c.orig_zone, c.orig_net, c.orig_node, c.orig_point}));
  EXPECT_TRUE(mail.attributes & 0x0001) << "private";
  EXPECT_FALSE(mail.attributes & 0x0100) << "local: the packet's, not the node's";

  // The control lines, the MSGID's serial being the send's own, then the file's lines.
  // The time zone's offset is the machine's: its form is checked, its value is the unit
  // tests' business.
  std::string text =
      std::regex_replace(mail.text, std::regex("(\x01MSGID: [^ ]+) [0-9a-f]{8}\r"), "$1 S\r");
  text = std::regex_replace(text, std::regex("\x01TZUTC: -?[0-9]{4}\r"), "\x01TZUTC: Z\r");
  EXPECT_EQ(text, c.kludges + kTail + BodyOf(c.application)) << tossed.log;
}

const std::string kSmith = SmithApplication();
const std::string kLongFirstName = "Maximiliana-Theodora Konstanze";  // 30 characters

INSTANTIATE_TEST_SUITE_P(
    Cases, TosserTest,
    ::testing::Values(
        TossCase{"NodeFromTheNetworksAddress",
                 kSmith,
                 {},
                 "John Smith",
                 "TamarackNet application from John Smith",
                 1,
                 3941,
                 9999,
                 0,
                 "\x01INTL 1:3941/17 1:3941/9999\r\x01MSGID: 1:3941/9999 S\r"},
        TossCase{"PointWithNamesCutToTheirFields",
                 Replaced(kSmith, "John", kLongFirstName),
                 {"--from", "2:5020/1042.7"},
                 (kLongFirstName + " Smith").substr(0, 35),
                 ("TamarackNet application from " + kLongFirstName + " Smith").substr(0, 71),
                 2,
                 5020,
                 1042,
                 7,
                 "\x01INTL 1:3941/17 2:5020/1042\r\x01"
                 "FMPT 7\r\x01MSGID: 2:5020/1042.7 S\r"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor::test_support
