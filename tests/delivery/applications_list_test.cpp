#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/form/receipt_code.h"
#include "send_run.h"
#include "support/binkd_node.h"
#include "support/temp_directory.h"

// `--applications` of the built program over what a coordinator's desk holds: the inbound a
// real binkd received `--send`s into, an online intake folder and a folder of files sent by
// hand.
namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

// The fixture's application with one line's text replaced.
std::string WithLine(std::string application, const std::string& from, const std::string& to) {
  application.replace(application.find(from), from.size(), to);
  return application;
}

std::string Application(const std::string& last_name, const std::string& city) {
  return WithLine(WithLine(WithLine(SmithApplication(), "for John Smith", "for John " + last_name),
                           "Last Name :     Smith", "Last Name :     " + last_name),
                  "City:           Springfield", "City:           " + city);
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the file a modification time of its own, so that the order is known.
void Touch(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Sends the application to the node; the name of the packet it went in.
std::string Send(const BinkdNode& node, const std::string& application_path,
                 const std::string& from) {
  const CommandResult run = RunSend(
      KELVOR_EXAMPLE_BINARY, {"--send", application_path, "--to", node.endpoint(), "--from", from});
  EXPECT_TRUE(run.status && run.status->code == 0) << run.standard_error << node.Log();
  std::smatch sending;
  EXPECT_TRUE(
      std::regex_search(run.standard_error, sending, std::regex("sending ([0-9a-f]{8}\\.pkt)")))
      << run.standard_error;
  return sending[1];
}

constexpr std::time_t kDay = 1'766'620'800;  // 2025-12-25 00:00:00 UTC

TEST(ApplicationsListTest, ListsAMixedDeskNewestFirst) {
  BinkdNode node;
  const std::string inbound = node.NonSecureInboundPath();
  TempDirectory sender;
  // Two John Smiths send files of one name: binkd keeps the second as SMITH.APP.1. The first
  // sends again, the same file: binkd has it already and keeps only the new packet.
  const std::string first = Send(node, SmithApplicationPath(), "1:3941/9999");
  Write(sender.path() + "/SMITH.APP", Application("Smith", "Shelbyville"));
  const std::string second = Send(node, sender.path() + "/SMITH.APP", "2:5020/1042.7");
  const std::string again = Send(node, SmithApplicationPath(), "1:3941/9999");
  ASSERT_EQ(node.NonSecureInbound().size(), 5U);

  TempDirectory intake;
  Write(intake.path() + "/.kelvor-intake", "");
  Write(intake.path() + "/JONES.APP", Application("Jones", "Elm Grove"));
  Write(intake.path() + "/JONES-2.APP", Application("Jones", "Oak Hill"));
  TempDirectory by_hand;
  Write(by_hand.path() + "/BROWN.APP", Application("Brown", "Tamarack Falls"));
  std::string edited = SmithApplication();
  for (std::size_t at; (at = edited.find("\r\n")) != std::string::npos;) edited.erase(at, 1);
  Write(by_hand.path() + "/EDITED.APP", edited);
  Write(by_hand.path() + "/notes.txt", "not an application by its name\n");
  ASSERT_EQ(mkfifo((by_hand.path() + "/PIPE.APP").c_str(), 0600), 0);

  const std::vector<std::pair<std::string, std::time_t>> times = {
      {inbound + "/" + first, kDay + 3600},          {inbound + "/SMITH.APP", kDay},
      {inbound + "/" + second, kDay + 7200},         {inbound + "/SMITH.APP.1", kDay},
      {inbound + "/" + again, kDay + 10800},         {intake.path() + "/JONES.APP", kDay + 1800},
      {intake.path() + "/JONES-2.APP", kDay + 5400}, {by_hand.path() + "/BROWN.APP", kDay + 9000},
      {by_hand.path() + "/EDITED.APP", kDay + 60},   {by_hand.path() + "/PIPE.APP", kDay + 30}};
  for (const auto& [path, when] : times) Touch(path, when);

  const CommandResult run =
      RunCommand(KELVOR_EXAMPLE_BINARY,
                 {"--applications", intake.path(), inbound, by_hand.path(), "--format=tsv"}, "",
                 kCommandBound, {"TZ=UTC"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->code, 0) << run.standard_error;
  const std::string smith = "John Smith\tThe Night Owl\t";
  const std::string rest = "\t555-0100\tFrontDoor\tWildcat!\t";
  // The receipt is the application's own: a netmail has the one of the file it was made from.
  // Then the street and state, where the reply goes with the city.
  const auto receipt = [](const std::string& bytes) {
    return "\t" + form::ReceiptCode(bytes) + "\t12 Main Street\tIL";
  };
  const std::string smiths = receipt(SmithApplication());
  EXPECT_EQ(smiths, "\t5NFZ-CQWS\t12 Main Street\tIL");
  EXPECT_EQ(run.standard_output,
            "arrived\thow\tfile\tpacket\tname\tbbs\tcity\tphone\tmailer\tsoftware\taddress\tproblem"
            "\treceipt\tstreet\tstate\n"
            "2025-12-25 03:00:00\tbinkp\t" +
                inbound + "/" + again + "\t\t" + smith + "Springfield" + rest + "1:3941/9999\t" +
                smiths + "\n" + "2025-12-25 02:30:00\tfile\t" + by_hand.path() +
                "/BROWN.APP\t\tJohn "
                "Brown\tThe Night Owl\tTamarack Falls" +
                rest + "\t" + receipt(Application("Brown", "Tamarack Falls")) + "\n" +
                "2025-12-25 02:00:00\tbinkp\t" + inbound + "/SMITH.APP.1\t" + inbound + "/" +
                second + "\t" + smith + "Shelbyville" + rest + "2:5020/1042.7\t" +
                receipt(Application("Smith", "Shelbyville")) + "\n" +
                "2025-12-25 01:30:00\tonline\t" + intake.path() +
                "/JONES-2.APP\t\tJohn "
                "Jones\tThe Night Owl\tOak Hill" +
                rest + "\t" + receipt(Application("Jones", "Oak Hill")) + "\n" +
                "2025-12-25 01:00:00\tbinkp\t" + inbound + "/SMITH.APP\t" + inbound + "/" + first +
                "\t" + smith + "Springfield" + rest + "1:3941/9999\t" + smiths + "\n" +
                "2025-12-25 00:30:00\tonline\t" + intake.path() +
                "/JONES.APP\t\tJohn "
                "Jones\tThe Night Owl\tElm Grove" +
                rest + "\t" + receipt(Application("Jones", "Elm Grove")) + "\n" +
                "2025-12-25 00:01:00\tfile\t" + by_hand.path() +
                "/EDITED.APP\t\t\t\t\t\t\t\t\tline 1 ends without a carriage return\t\t\t\n" +
                "2025-12-25 00:00:30\tfile\t" + by_hand.path() +
                "/PIPE.APP\t\t\t\t\t\t\t\t\tnot a regular file\t\t\t\n");
  EXPECT_EQ(run.standard_error,
            "kelvor_example: 6 applications, 2 files that are not applications, 1 other file "
            "passed over (neither .APP nor .pkt)\n");
}

TEST(ApplicationsListTest, TextIsALineAnApplicationAndAFolderNotReadIsSaid) {
  TempDirectory by_hand;
  Write(by_hand.path() + "/SMITH.APP", SmithApplication());
  Touch(by_hand.path() + "/SMITH.APP", kDay);
  Write(by_hand.path() + "/SHORT.APP", SmithApplication().substr(0, 100));
  Touch(by_hand.path() + "/SHORT.APP", kDay - 60);
  const std::string missing = by_hand.path() + "/missing";
  const CommandResult run =
      RunCommand(KELVOR_EXAMPLE_BINARY, {"--applications", missing, by_hand.path()}, "",
                 kCommandBound, {"TZ=UTC"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->code, 1);
  const std::string file = by_hand.path() + "/SMITH.APP ";
  const std::string pad(by_hand.path().size() + 12 - 4, ' ');
  EXPECT_EQ(
      run.standard_output,
      "ARRIVED           HOW   FILE" + pad +
          "RECEIPT    NAME        STREET          CITY         STATE  BBS            PHONE     "
          "MAILER     SOFTWARE\n"
          "2025-12-25 00:00  file  " +
          file +
          " 5NFZ-CQWS  John Smith  12 Main Street  Springfield  IL     The Night Owl  "
          "555-0100  FrontDoor  Wildcat!\n"
          "2025-12-24 23:59  file  " +
          by_hand.path() + "/SHORT.APP  not an application: the last line has no line end\n");
  EXPECT_EQ(run.standard_error, "kelvor_example: cannot read " + missing +
                                    ": No such file or directory\n"
                                    "kelvor_example: 1 application, 1 file that is not an "
                                    "application\n");
}

// --show over the desk, each file as the list tells it: what binkd received (the .APP beside
// its packet), a packet alone, an intake folder's file, and files that are no application
// or cannot be shown.
TEST(ApplicationsListTest, ShowPrintsEachApplicationWholeAndSaysWhyNot) {
  BinkdNode node;
  const std::string inbound = node.NonSecureInboundPath();
  TempDirectory sender;
  // Typed control characters and code page 437 letters, as the program writes them.
  const std::string sent = WithLine(SmithApplication(), "Street Address: 12 Main Street",
                                    "Street Address: \x10 K\x94nigstra\xE1"
                                    "e 5");
  Write(sender.path() + "/SMITH.APP", sent);
  const std::string packet = Send(node, sender.path() + "/SMITH.APP", "1:3941/9999");
  Touch(inbound + "/" + packet, kDay);
  Touch(inbound + "/SMITH.APP", kDay);
  TempDirectory packets;
  Write(packets.path() + "/" + packet, ReadFileBytes(inbound + "/" + packet));
  Touch(packets.path() + "/" + packet, kDay);
  TempDirectory intake;
  Write(intake.path() + "/.kelvor-intake", "");
  Write(intake.path() + "/JONES.APP", Application("Jones", "Elm Grove"));
  Touch(intake.path() + "/JONES.APP", kDay + 60);
  Write(intake.path() + "/SHORT.APP", SmithApplication().substr(0, 100));
  Touch(intake.path() + "/SHORT.APP", kDay + 120);

  const CommandResult run =
      RunCommand(KELVOR_EXAMPLE_BINARY,
                 {"--show", inbound + "/SMITH.APP", packets.path() + "/" + packet,
                  intake.path() + "/JONES.APP", intake.path() + "/SHORT.APP",
                  intake.path() + "/MISSING.APP", intake.path() + "/notes.txt"},
                 "", kCommandBound, {"TZ=UTC"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->code, 1);
  // The receipt code, then the twelve fields.
  const auto fields = [](const std::string& bytes, const std::string& last_name,
                         const std::string& street, const std::string& city) {
    return "  Receipt:         " + form::ReceiptCode(bytes) +
           "\n"
           "  First Name:      John\n"
           "  Last Name:       " +
           last_name + "\n  Street Address:  " + street + "\n  City:            " + city +
           "\n"
           "  State:           IL\n"
           "  BBS Name:        The Night Owl\n"
           "  BBS Number:      555-0100\n"
           "  Voice Number:    555-0199\n"
           "  Modem Speed:     33600\n"
           "  Mailer:          FrontDoor\n"
           "  Alias:\n"
           "  BBS Software:    Wildcat!\n";
  };
  const std::string smith = fields(sent, "Smith", "► Königstraße 5", "Springfield");
  EXPECT_EQ(run.standard_output,
            inbound + "/SMITH.APP\n  Arrived:         2025-12-25 00:00:00 (binkp, netmail from " +
                "1:3941/9999 in " + inbound + "/" + packet + ")\n" + smith + "\n" + packets.path() +
                "/" + packet +
                "\n  Arrived:         2025-12-25 00:00:00 (binkp, netmail from 1:3941/9999)\n" +
                smith + "\n" + intake.path() +
                "/JONES.APP\n  Arrived:         2025-12-25 00:01:00 (online)\n" +
                fields(Application("Jones", "Elm Grove"), "Jones", "12 Main Street", "Elm Grove") +
                "\n" + intake.path() +
                "/SHORT.APP\n  Arrived:         2025-12-25 00:02:00 (online)\n"
                "  not an application: the last line has no line end\n");
  EXPECT_EQ(run.standard_error, "kelvor_example: " + intake.path() +
                                    "/MISSING.APP: cannot be read: No such file or directory\n"
                                    "kelvor_example: " +
                                    intake.path() +
                                    "/notes.txt: neither an .APP file nor a .pkt packet\n");
}

}  // namespace
}  // namespace kelvor::test_support
