// Time to list 10,000 received applications: `kelvor --applications` over an online intake
// folder, a mailer's inbound of packets with their .APP files, and a folder of files sent by
// hand, as a coordinator's desk might hold after years.
//
// Writes the folders once (4,000 sends, each a packet and its .APP; 3,000 online; 3,000 by
// hand), lists them once to warm the file system's cache, then times five runs of the
// program in each format and keeps the median. Goal: under a second (a row of the table of
// goals).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/send/application_check.h"
#include "app/send/send_application.h"
#include "ftn/netmail_packet.h"
#include "goal_rows.h"
#include "network/network_settings.h"
#include "support/command_run.h"
#include "support/temp_directory.h"

namespace {

using kelvor::test_support::RunCommand;

constexpr int kSends = 4000;
constexpr int kOnline = 3000;
constexpr int kByHand = 3000;
constexpr int kApplications = kSends + kOnline + kByHand;
constexpr double kGoalSeconds = 1.0;
constexpr int kRuns = 5;

// The fixture's application made the n-th applicant's: a last name and a BBS of their own.
std::string Application(const std::string& smith, int n) {
  const std::string last = "Appl" + std::to_string(n);
  std::string text = smith;
  const auto replace = [&text](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("for John Smith", "for John " + last);
  replace("Last Name :     Smith", "Last Name :     " + last);
  replace("BBS Name:       The Night Owl", "BBS Name:       The Night Owl " + std::to_string(n));
  return text;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

char Hex(int digit) {
  return "0123456789abcdef"[digit & 15];
}

std::string PacketName(int n) {
  std::string name(8, '0');
  for (int i = 7, v = n; i >= 0; --i, v >>= 4) name[static_cast<std::size_t>(i)] = Hex(v);
  return name + ".pkt";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const kelvor::test_support::TempDirectory desk;
  const std::string intake = desk.path() + "/intake";
  const std::string inbound = desk.path() + "/inbound";
  const std::string by_hand = desk.path() + "/by-hand";
  for (const std::string& folder : {intake, inbound, by_hand}) {
    std::filesystem::create_directory(folder);
  }
  Write(intake + "/.kelvor-intake", "");
  const std::string smith =
      kelvor::test_support::ReadFileBytes(std::string(KELVOR_FIXTURES_DIR) + "/SMITH.APP");
  int n = 0;
  for (int i = 0; i < kSends; ++i, ++n) {
    const std::string application = Application(smith, n);
    const std::string name = "APPL" + std::to_string(n) + ".APP";
    Write(inbound + "/" + name, application);
    Write(inbound + "/" + PacketName(n),
          kelvor::ftn::WritePacket(kelvor::send::ApplicationMessage(
              kelvor::send::CheckApplicationFile(application), {1, 3941, 9999, 0}, {1, 3941, 17, 0},
              kelvor::network::NetworkSettings{}, 1'766'000'000 + n, static_cast<std::uint32_t>(n),
              "0.1.0")));
  }
  for (int i = 0; i < kOnline; ++i, ++n) {
    Write(intake + "/APPL" + std::to_string(n) + ".APP", Application(smith, n));
  }
  for (int i = 0; i < kByHand; ++i, ++n) {
    Write(by_hand + "/APPL" + std::to_string(n) + ".APP", Application(smith, n));
  }

  for (const std::string format : {"text", "tsv"}) {
    const std::vector<std::string> arguments = {"--applications", intake, inbound, by_hand,
                                                "--format=" + format};
    const auto listed = RunCommand(KELVOR_BINARY, arguments);  // warms the cache
    const std::string counted = std::to_string(kApplications) + " applications";
    if (!listed.status || listed.status->code != 0 ||
        listed.standard_error.find(counted) == std::string::npos) {
      std::fprintf(stderr, "the list is not of %d applications: %s\n", kApplications,
                   listed.standard_error.c_str());
      return 1;
    }
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      RunCommand(KELVOR_BINARY, arguments);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double median = Median(seconds);
    std::printf("%d applications listed as %s in %.3f s (median of %d; goal under %.0f s)\n",
                kApplications, format.c_str(), median, kRuns, kGoalSeconds);
    const bool met = median < kGoalSeconds;
    kelvor::bench::RecordGoal("10,000 applications listed (--format=" + format + ")",
                              kelvor::bench::Fixed(median * 1000, 0) + " ms", "-",
                              "under " + kelvor::bench::Fixed(kGoalSeconds * 1000, 0) + " ms", met);
  }
  return 0;
}
