#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/applications/application_listing.h"
#include "app/applications/application_view.h"
#include "app/applications/folder_contents.h"
#include "app/form/receipt_code.h"
#include "app/send/application_check.h"
#include "app/send/send_application.h"
#include "ftn/netmail_packet.h"
#include "network/network_settings.h"
#include "support/temp_directory.h"

// The list of received applications made from folders in memory: what each file is taken
// for, why one is no application, and the list in its three formats.
namespace kelvor::applications {
namespace {

std::string Smith() {
  return test_support::ReadFileBytes(std::string(KELVOR_FIXTURES_DIR) + "/SMITH.APP");
}

// The application with one line replaced (counted from 1).
std::string WithLine(std::string application, std::size_t number, const std::string& line) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < number; ++i) start = application.find("\r\n", start) + 2;
  return application.replace(start, application.find("\r\n", start) - start, line);
}

// The packet `--send` makes of the application, from the address.
std::string PacketOf(const std::string& application, ftn::FtnAddress from = {1, 3941, 9999, 0}) {
  return ftn::WritePacket(send::ApplicationMessage(send::CheckApplicationFile(application), from,
                                                   {1, 3941, 17, 0}, network::NetworkSettings{},
                                                   1'700'000'000, 0x1234ABCD, "0.1.0"));
}

FolderFile File(std::string name, std::string bytes, std::int64_t modified = 1'766'000'000) {
  return FolderFile{.name = std::move(name),
                    .bytes = std::move(bytes),
                    .modified = {modified, 0},
                    .unreadable = ""};
}

// The stored file, the way, and who applied or why it is no application, of each entry.
std::vector<std::string> Described(std::vector<ReceivedApplication> entries) {
  SortNewestFirst(entries);
  std::vector<std::string> lines;
  for (const ReceivedApplication& entry : entries) {
    std::string line = entry.file + " " + std::string(ArrivalName(entry.arrival)) + " ";
    if (!entry.packet.empty()) line += "(" + entry.packet + ") ";
    line += entry.valid() ? (*entry.record)[form::Field::kLastName] : "! " + entry.problem;
    lines.push_back(line);
  }
  return lines;
}

TEST(ApplicationListTest, TellsOnlineBinkpAndHandSentFilesApart) {
  const std::string jones = WithLine(WithLine(Smith(), 1, "<YOURNET> Application for John Jones"),
                                     10, "Last Name :     Jones");
  const std::string brown = WithLine(WithLine(Smith(), 1, "<YOURNET> Application for John Brown"),
                                     10, "Last Name :     Brown");
  FolderContents inbound{.path = "in", .intake = false, .files = {}, .passed_over = 3};
  inbound.files = {
      // A send: its packet and the .APP beside it are one application.
      File("0000abcd.pkt", PacketOf(Smith()), 40), File("SMITH.APP", Smith(), 10),
      // A packet whose .APP was taken away; a second copy of Smith's file, sent by hand.
      File("00001234.PKT", PacketOf(jones, {2, 5020, 1042, 7}), 30), File("smith.app", Smith(), 20),
      // binkd's name for a second file of a name it holds.
      File("0000abce.pkt", PacketOf(brown), 45), File("BROWN.APP.1", brown, 44),
      // Sent by hand.
      File("BROWN.APP", brown, 50)};
  EXPECT_EQ(Described(ApplicationsIn(inbound)),
            (std::vector<std::string>{"in/BROWN.APP file Brown",
                                      "in/BROWN.APP.1 binkp (in/0000abce.pkt) Brown",
                                      "in/SMITH.APP binkp (in/0000abcd.pkt) Smith",
                                      "in/00001234.PKT binkp Jones", "in/smith.app file Smith"}));
  std::vector<ReceivedApplication> entries = ApplicationsIn(inbound);
  SortNewestFirst(entries);
  ASSERT_EQ(entries.size(), 5U);
  EXPECT_EQ(entries[2].address, "1:3941/9999");
  EXPECT_EQ(entries[2].arrived, (FileTime{40, 0}));  // the packet's time, not the .APP's
  EXPECT_EQ(entries[3].address, "2:5020/1042.7");
  EXPECT_EQ(entries[4].address, "");

  FolderContents intake{.path = "/srv/intake/", .intake = true, .files = {}, .passed_over = 0};
  intake.files = {File("SMITH.APP", Smith(), 5), File("SMITH~1.APP", Smith(), 6)};
  EXPECT_EQ(Described(ApplicationsIn(intake)),
            (std::vector<std::string>{"/srv/intake/SMITH~1.APP online Smith",
                                      "/srv/intake/SMITH.APP online Smith"}));
}

TEST(ApplicationListTest, TellsApplicationsAndPacketsByTheirNames) {
  const std::vector<std::pair<std::string, FileKind>> cases = {
      {"SMITH.APP", FileKind::kApplication},
      {"smith.App", FileKind::kApplication},
      {"SMITH.APP.1", FileKind::kApplication},
      {"SMITH.APP.12", FileKind::kApplication},
      {"0000abcd.pkt", FileKind::kPacket},
      {"0000ABCD.PKT.3", FileKind::kPacket},
      {"SMITH.APP.x", FileKind::kOther},
      {"SMITH.APP.", FileKind::kOther},
      {"APP", FileKind::kOther},
      {"SMITH.APPX", FileKind::kOther},
      {"0000abcd.su0", FileKind::kOther},
      {".APP.1", FileKind::kApplication},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(KindOfName(name), kind) << name;
}

TEST(ApplicationListTest, SaysWhyAFileIsNoApplication) {
  const std::string smith = Smith();
  std::string utf8 = smith;
  utf8.replace(utf8.find("John"), 4, "J\xC3\xB6hn");
  std::string lf_only = smith;
  for (std::size_t at; (at = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(at, 1);
  ftn::NetmailMessage other;
  other.from = {2, 5, 1, 0};
  other.to = {1, 3941, 17, 0};
  other.from_name = "Jane Doe";
  other.lines = {"Hello,", "how are you?"};
  std::string two_messages = PacketOf(smith);
  two_messages.resize(two_messages.size() - 2);
  two_messages += ftn::WritePacket(other).substr(58);
  FolderFile unreadable = File("LOCKED.APP", "");
  unreadable.unreadable = "cannot be read: Permission denied";

  struct Case {
    FolderFile file;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {File("EMPTY.APP", ""), {"f/EMPTY.APP file ! it has 0 lines, not 21"}},
      {File("HALF.APP", smith.substr(0, 300)), {"f/HALF.APP file ! the last line has no line end"}},
      {File("LF.APP", lf_only), {"f/LF.APP file ! line 1 ends without a carriage return"}},
      {File("EDITED.APP", utf8),
       {"f/EDITED.APP file ! it is UTF-8 text, not code page 437 (was it saved by an editor?): "
        "line 1 is not the title naming the applicant of lines 9 and 10"}},
      {File("RULE.APP", WithLine(smith, 7, std::string(54, '_'))),
       {"f/RULE.APP file ! line 7 is not 55 underscores"}},
      {File("NAME.APP", WithLine(smith, 10, "Last Name :     Smyth")),
       {"f/NAME.APP file ! line 1 is not the title naming the applicant of lines 9 and 10"}},
      // The line editor types Ctrl-A, D, O, P, Q, S and V to Z as characters; no other.
      {File("TYPED.APP",
            WithLine(smith, 14, "BBS Name:       \x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A")),
       {"f/TYPED.APP file Smith"}},
      {File("BELL.APP", WithLine(smith, 14, "BBS Name:       Night\x07Owl")),
       {"f/BELL.APP file ! line 14 holds a control character"}},
      {File("ESC.APP", WithLine(smith, 12, "City:           \x1B[2J")),
       {"f/ESC.APP file ! line 12 holds a control character"}},
      {File("TAB.APP", WithLine(smith, 12, "City:           a\tb")),
       {"f/TAB.APP file ! line 12 holds a control character"}},
      {File("HUGE.APP", std::string(send::kMostApplicationBytes + 1, 'x')),
       {"f/HUGE.APP file ! it is larger than an application file can be"}},
      {unreadable, {"f/LOCKED.APP file ! cannot be read: Permission denied"}},
      {File("00000001.pkt", "hello"),
       {"f/00000001.pkt binkp ! not a packet: it is 5 bytes long, shorter than a packet's "
        "header"}},
      {File("00000002.pkt", PacketOf(smith).substr(0, 58) + std::string(2, '\0')),
       {"f/00000002.pkt binkp ! a packet without netmail"}},
      {File("00000003.pkt", ftn::WritePacket(other)),
       {"f/00000003.pkt binkp ! netmail from Jane Doe at 2:5/1: it has 2 lines, not 21"}},
      {File("00000004.pkt", two_messages),
       {"f/00000004.pkt binkp Smith",
        "f/00000004.pkt binkp ! message 2, netmail from Jane Doe at 2:5/1: it has 2 lines, not "
        "21"}},
      {File("00000005.pkt", std::string(kMostPacketBytes + 1, '\0')),
       {"f/00000005.pkt binkp ! a packet larger than 1024 KiB holds more than applications; not "
        "read"}},
  };
  for (const Case& c : cases) {
    FolderContents folder{.path = "f", .intake = false, .files = {c.file}, .passed_over = 0};
    EXPECT_EQ(Described(ApplicationsIn(folder)), c.listed) << c.file.name;
  }
}

// A moment shown in UTC, so that the expected lines hold wherever the test runs.
std::tm Utc(std::time_t moment) {
  std::tm time{};
  gmtime_r(&moment, &time);
  return time;
}

// An application whose values a spreadsheet or a narrow column would trip on.
std::string Odd() {
  return WithLine(
      WithLine(WithLine(WithLine(Smith(), 1, "<YOURNET> Application for =Jo, \"the\" Smith"), 9,
                        "First Name:     =Jo, \"the\""),
               12, "City:           " + std::string(30, 'z')),
      18, "Mailer:         +BinkleyTerm \x84");
}

std::vector<ReceivedApplication> SampleList() {
  FolderContents folder{.path = "in", .intake = false, .files = {}, .passed_over = 0};
  const std::string odd = Odd();
  folder.files = {File("0000abcd.pkt", PacketOf(Smith()), 1'766'660'400),
                  File("SMITH.APP", Smith(), 1'766'000'000), File("ODD.APP", odd, 1'766'650'000),
                  File("BAD\x1b[2J.APP", "x", 1'766'600'000)};
  std::vector<ReceivedApplication> entries = ApplicationsIn(folder);
  SortNewestFirst(entries);
  return entries;
}

TEST(ApplicationListTest, TabSeparatedValuesAreWholeWithAHeading) {
  EXPECT_EQ(
      FormatList(SampleList(), ListFormat::kTsv, Utc),
      "arrived\thow\tfile\tpacket\tname\tbbs\tcity\tphone\tmailer\tsoftware\taddress\tproblem"
      "\treceipt\tstreet\tstate\n"
      "2025-12-25 11:00:00\tbinkp\tin/SMITH.APP\tin/0000abcd.pkt\tJohn Smith\tThe Night "
      "Owl\tSpringfield\t555-0100\tFrontDoor\tWildcat!\t1:3941/9999\t\t5NFZ-CQWS\t12 Main "
      "Street\tIL\n"
      "2025-12-25 08:06:40\tfile\tin/ODD.APP\t\t=Jo, \"the\" Smith\tThe Night Owl\t" +
          std::string(30, 'z') + "\t555-0100\t+BinkleyTerm ä\tWildcat!\t\t\t" +
          form::ReceiptCode(Odd()) +
          "\t12 Main Street\tIL\n"
          "2025-12-24 18:13:20\tfile\tin/BAD?[2J.APP\t\t\t\t\t\t\t\t\tthe last line has no line "
          "end\t\t\t\n");
}

TEST(ApplicationListTest, CommaSeparatedValuesAreQuotedAndNeverFormulas) {
  EXPECT_EQ(
      FormatList(SampleList(), ListFormat::kCsv, Utc),
      "arrived,how,file,packet,name,bbs,city,phone,mailer,software,address,problem,receipt,"
      "street,state\r\n"
      "2025-12-25 11:00:00,binkp,in/SMITH.APP,in/0000abcd.pkt,John Smith,The Night "
      "Owl,Springfield,555-0100,FrontDoor,Wildcat!,1:3941/9999,,5NFZ-CQWS,12 Main Street,IL\r\n"
      "2025-12-25 08:06:40,file,in/ODD.APP,,\"'=Jo, \"\"the\"\" Smith\",The Night Owl," +
          std::string(30, 'z') + ",555-0100,'+BinkleyTerm ä,Wildcat!,,," +
          form::ReceiptCode(Odd()) +
          ",12 Main Street,IL\r\n"
          "2025-12-24 18:13:20,file,in/BAD?[2J.APP,,,,,,,,,the last line has no line "
          "end,,,\r\n");
}

// Where the reply goes (street, city, state) follows the name.
TEST(ApplicationListTest, TextLinesUpColumnsAndCutsLongValues) {
  EXPECT_EQ(
      FormatList(SampleList(), ListFormat::kText, Utc),
      "ARRIVED           HOW    FILE            RECEIPT    NAME              STREET          "
      "CITY                      STATE  BBS            PHONE     MAILER          SOFTWARE\n"
      "2025-12-25 11:00  binkp  in/SMITH.APP    5NFZ-CQWS  John Smith        12 Main Street  "
      "Springfield               IL     The Night Owl  555-0100  FrontDoor       Wildcat!\n"
      "2025-12-25 08:06  file   in/ODD.APP      GBTX-4K3K  =Jo, \"the\" Smith  12 Main Street  "
      "zzzzzzzzzzzzzzzzzzzzzzz…  IL     The Night Owl  555-0100  +BinkleyTerm ä  Wildcat!\n"
      "2025-12-24 18:13  file   in/BAD?[2J.APP  not an application: the last line has no "
      "line end\n");
}

// A control character the applicant typed shows as its code page 437 glyph, as on their
// screen, in every format; none reaches the terminal raw.
TEST(ApplicationListTest, TypedControlCharactersShowAsTheirGlyphs) {
  FolderContents folder{.path = "in", .intake = false, .files = {}, .passed_over = 0};
  folder.files = {File("SMITH.APP", WithLine(Smith(), 14, "BBS Name:       \x01Owl\x1A\x10"))};
  const std::vector<ReceivedApplication> entries = ApplicationsIn(folder);
  for (const ListFormat format : {ListFormat::kText, ListFormat::kTsv, ListFormat::kCsv}) {
    const std::string list = FormatList(entries, format, Utc);
    EXPECT_NE(list.find("☺Owl→►"), std::string::npos) << list;
    EXPECT_EQ(list.find_first_of("\x01\x1A\x10"), std::string::npos) << list;
  }
}

// --show: the whole application in UTF-8, each field under its label, how it came with it;
// a value's code page 437 letters and typed control characters as the applicant saw them.
TEST(ApplicationViewTest, ShowsOneApplicationWholeWithEveryFieldLabelled) {
  const std::string smith = WithLine(WithLine(Smith(), 11,
                                              "Street Address: K\x94nigstra\xE1"
                                              "e 5"),
                                     16,
                                     "Voice Number:   \x01"
                                     "555-0199\x1A");
  FolderContents folder{.path = "in", .intake = false, .files = {}, .passed_over = 0};
  folder.files = {File("SMITH.APP", smith, 1'766'660'400),
                  File("0000abcd.pkt", PacketOf(smith), 1'766'660'400),
                  File("BAD.APP", "x", 1'766'600'000)};
  std::vector<ReceivedApplication> entries = ApplicationsIn(folder);
  SortNewestFirst(entries);
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(ShownApplication(entries[0], Utc),
            "in/SMITH.APP\n"
            "  Arrived:         2025-12-25 11:00:00 (binkp, netmail from 1:3941/9999 in "
            "in/0000abcd.pkt)\n"
            "  Receipt:         " +
                form::ReceiptCode(smith) +
                "\n"
                "  First Name:      John\n"
                "  Last Name:       Smith\n"
                "  Street Address:  Königstraße 5\n"
                "  City:            Springfield\n"
                "  State:           IL\n"
                "  BBS Name:        The Night Owl\n"
                "  BBS Number:      555-0100\n"
                "  Voice Number:    ☺555-0199→\n"
                "  Modem Speed:     33600\n"
                "  Mailer:          FrontDoor\n"
                "  Alias:\n"
                "  BBS Software:    Wildcat!\n");
  EXPECT_EQ(ShownApplication(entries[1], Utc),
            "in/BAD.APP\n"
            "  Arrived:         2025-12-24 18:13:20 (file)\n"
            "  not an application: the last line has no line end\n");
}

}  // namespace
}  // namespace kelvor::applications
