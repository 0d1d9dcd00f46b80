#include "devices/cups_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/cups_server.h"
#include "support/error_number.h"

namespace kelvor::devices {
namespace {

using kelvor::test_support::CupsServer;
using kelvor::test_support::DeadServers;
using kelvor::test_support::NumberOf;
using kelvor::test_support::WaitFor;

constexpr char kPrinterName[] = "kelvortest";
// The title of the fixture's print-outs, code page 437 as the program's texts are: Réseau.
constexpr char kJobTitle[] = "R\x82seau echo list";
constexpr int kStopped = 5;
// Far beyond the printer's own timeout: only a hang exceeds it.
constexpr auto kHangBound = std::chrono::seconds(10);

// A private server whose default destination is the test printer.
class CupsPrinterTest : public ::testing::Test {
 protected:
  CupsPrinterTest() {
    server_.AddPrinter(kPrinterName);
    server_.SetDefault(kPrinterName);
  }

  // The jobs printed, in order, once every job the server has has ended.
  std::vector<CupsServer::PrintedJob> PrintedWhenDone() {
    EXPECT_TRUE(WaitFor([&] { return server_.AllJobsEnded(); })) << "jobs did not end in time";
    std::vector<CupsServer::PrintedJob> jobs;
    for (const auto& [id, job] : server_.PrintedJobs()) jobs.push_back(job);
    return jobs;
  }
  std::vector<std::string> PrintedBytesWhenDone() {
    std::vector<std::string> bytes;
    for (const CupsServer::PrintedJob& job : PrintedWhenDone()) bytes.push_back(job.bytes);
    return bytes;
  }

  CupsServer server_;
  CupsPrinter printer_{kJobTitle, server_.socket_path()};
};

// Code page 437 letters and glyphs arrive as UTF-8 text, said so in the job's format; the
// printer's controls (Esc, form feed, CR LF) as they are.
TEST_F(CupsPrinterTest, LinesOfAPrintOutArriveAsUtf8TextInOneJob) {
  const std::string first = " TAM_CAFE          Caf\x82 talk\r\n";
  const std::string second = "\xB0\xB1\xB2\x7F \x1B\x0C\r\n";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(NumberOf(printer_.Send(first)), 0);
  EXPECT_EQ(NumberOf(printer_.Send(second)), 0);
  printer_.Finish();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(server_.Jobs().size(), 1u);
  EXPECT_EQ(
      PrintedWhenDone(),
      (std::vector<CupsServer::PrintedJob>{{"Réseau echo list", "text/plain;charset=utf-8",
                                            " TAM_CAFE          Café talk\r\n░▒▓⌂ \x1B\x0C\r\n"}}));
}

TEST_F(CupsPrinterTest, EachPrintOutIsAJobOfItsOwn) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  printer_.Finish();
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 0);
  printer_.Finish();
  EXPECT_EQ(PrintedBytesWhenDone(), (std::vector<std::string>{"one\r\n", "two\r\n"}));
}

TEST_F(CupsPrinterTest, DestroyingThePrinterFinishesItsPrintOut) {
  {
    CupsPrinter printer(kJobTitle, server_.socket_path());
    EXPECT_EQ(NumberOf(printer.Send("left open\r\n")), 0);
  }
  EXPECT_EQ(PrintedBytesWhenDone(), std::vector<std::string>{"left open\r\n"});
}

TEST_F(CupsPrinterTest, PausedPrinterRefusesEveryLineAndNothingIsSentUntilResumed) {
  server_.Pause(kPrinterName);
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 25);
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 25);
  printer_.Finish();
  EXPECT_TRUE(server_.Jobs().empty());

  server_.Resume(kPrinterName);
  EXPECT_EQ(NumberOf(printer_.Send("three\r\n")), 0);
  printer_.Finish();
  EXPECT_EQ(PrintedBytesWhenDone(), std::vector<std::string>{"three\r\n"});
}

TEST_F(CupsPrinterTest, LineRefusedMidPrintOutIsSkippedAndTheRestStaysOneJob) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  server_.Pause(kPrinterName);
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 25);
  server_.Resume(kPrinterName);
  EXPECT_EQ(NumberOf(printer_.Send("three\r\n")), 0);
  printer_.Finish();
  EXPECT_EQ(PrintedBytesWhenDone(), std::vector<std::string>{"one\r\nthree\r\n"});
}

TEST_F(CupsPrinterTest, PrinterOutOfPaperGives27UntilPaperIsBack) {
  server_.SetOutOfPaper(true);
  EXPECT_EQ(NumberOf(printer_.Send("first\r\n")), 0);
  printer_.Finish();
  ASSERT_TRUE(WaitFor([&] { return server_.State(kPrinterName).state == kStopped; }))
      << "the test printer did not stop";

  EXPECT_EQ(NumberOf(printer_.Send("second\r\n")), 27);
  printer_.Finish();

  // Paper back in: the stopped job prints, and so do new lines.
  server_.SetOutOfPaper(false);
  server_.Resume(kPrinterName);
  ASSERT_TRUE(WaitFor([&] { return server_.PrintedJobs().size() == 1; }));
  EXPECT_EQ(NumberOf(printer_.Send("third\r\n")), 0);
  printer_.Finish();
  EXPECT_EQ(PrintedBytesWhenDone(), (std::vector<std::string>{"first\r\n", "third\r\n"}));
}

TEST_F(CupsPrinterTest, ServerLostMidPrintOutIsADeviceFault) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  server_.Stop();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 25);
  printer_.Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);
}

TEST_F(CupsPrinterTest, PrintOutGoesOnInANewJobWhenTheLostServerIsBack) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  server_.Stop();
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 25);
  server_.Restart();
  EXPECT_EQ(NumberOf(printer_.Send("three\r\n")), 0);
  EXPECT_EQ(NumberOf(printer_.Send("four\r\n")), 0);
  printer_.Finish();
  // Whatever became of the job the server lost, the lines after it form one job.
  ASSERT_TRUE(WaitFor([&] {
    const auto printed = server_.PrintedJobs();
    return !printed.empty() && printed.rbegin()->second.bytes == "three\r\nfour\r\n";
  }));
  for (const auto& [id, job] : server_.PrintedJobs()) {
    EXPECT_EQ(job.bytes.find("two"), std::string::npos) << "job " << id;
  }
}

TEST_F(CupsPrinterTest, ServerThatStopsAnsweringMidPrintOutGives24WithinTheBound) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  server_.Freeze();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NumberOf(printer_.Send("two\r\n")), 24);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);
  server_.Thaw();
  printer_.Finish();
  EXPECT_EQ(PrintedBytesWhenDone(), std::vector<std::string>{"one\r\n"});
}

TEST_F(CupsPrinterTest, DestinationRefusingJobsGives68) {
  server_.RejectJobs(kPrinterName);
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 68);
  printer_.Finish();
  EXPECT_TRUE(server_.Jobs().empty());
}

TEST(CupsPrinterWithoutDefault, ServerWithoutDefaultDestinationGives68) {
  CupsServer server;
  CupsPrinter printer(kJobTitle, server.socket_path());
  EXPECT_EQ(NumberOf(printer.Send("one\r\n")), 68);
  server.AddPrinter(kPrinterName);  // a printer, but still no default
  EXPECT_EQ(NumberOf(printer.Send("two\r\n")), 68);
  printer.Finish();
  EXPECT_TRUE(server.Jobs().empty());
}

TEST(CupsPrinterWithoutServer, NoServerToBeReachedGives68) {
  const DeadServers dead;
  for (const std::string& server : {dead.missing(), dead.refusing()}) {
    CupsPrinter printer(kJobTitle, server);
    EXPECT_EQ(NumberOf(printer.Send("one\r\n")), 68) << server;
    EXPECT_EQ(NumberOf(printer.Send("two\r\n")), 68) << server;
    printer.Finish();
  }
}

TEST_F(CupsPrinterTest, LibraryLoadsWithoutAFailureToTell) {
  EXPECT_EQ(NumberOf(printer_.Send("one\r\n")), 0);
  EXPECT_EQ(printer_.LibraryFailure(), "");
}

// A library that is not there, and one without the functions of libcups: every line is 68,
// nothing reaches the server, and the failure says what was missing.
TEST_F(CupsPrinterTest, LibraryThatCannotBeLoadedGives68AndSaysWhy) {
  const struct {
    const char* library;
    const char* failure_names;
  } cases[] = {
      {"libkelvor-no-such-library.so.2", "libkelvor-no-such-library.so.2"},
      {"libm.so.6", "cupsCancelDestJob"},
  };
  for (const auto& c : cases) {
    CupsPrinter printer(kJobTitle, server_.socket_path(), c.library);
    EXPECT_EQ(printer.LibraryFailure(), "") << "nothing is loaded before the first line";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(NumberOf(printer.Send("one\r\n")), 68) << c.library;
    EXPECT_EQ(NumberOf(printer.Send("two\r\n")), 68) << c.library;
    printer.Finish();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(printer.LibraryFailure().find(c.failure_names), std::string::npos)
        << printer.LibraryFailure();
  }
  EXPECT_TRUE(server_.Jobs().empty());
}

TEST(CupsPrinterWithoutServer, ServerThatNeverAnswersGives24WithinTheBound) {
  const DeadServers dead;
  CupsPrinter printer(kJobTitle, dead.silent());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NumberOf(printer.Send("one\r\n")), 24);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);
}

}  // namespace
}  // namespace kelvor::devices
