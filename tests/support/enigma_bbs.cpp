#include "support/enigma_bbs.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/cups_server.h"
#include "support/loopback_socket.h"
#include "support/telnet_server.h"

namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

constexpr int kPortTries = 5;
// The first set-up unpacks the tree and installs 495 npm packages, building four of them.
constexpr auto kSetUpBound = 15min;
constexpr auto kStartBound = 60s;
// What the guide's door entry names, for the tests' own program and intake folder.
constexpr char kGuideProgram[] = "/usr/bin/kelvor-tamaracknet";
constexpr char kGuideIntake[] = "/var/lib/kelvor-tamaracknet/door-intake";

std::string Script() {
  return std::string(KELVOR_TESTS_DIR) + "/support/enigma_bbs.sh";
}

std::string Cache() {
  return KELVOR_BBS_CACHE;
}

// The tree with its packages, made once for the build folder (the script takes a lock, so
// tests that start together wait for the one set-up).
void SetUpTree() {
  std::filesystem::create_directories(Cache());
  const std::string log = Cache() + "/set-up.log." + std::to_string(getpid());
  SpawnedProcess set_up({"/bin/bash", Script(), "tree", BbsBundleFolder(), Cache()}, log);
  const bool ended = WaitFor([&] { return !set_up.Running(); }, kSetUpBound);
  const std::string said = set_up.Log();
  std::error_code ignored;
  std::filesystem::remove(log, ignored);
  if (!ended || !std::filesystem::exists(Cache() + "/enigma-bbs/.kelvor-ready")) {
    throw std::runtime_error("the BBS could not be set up from " + BbsBundleFolder() + ":\n" +
                             said);
  }
}

// The guide's block after its marker, made the test's: its program and intake folder in place
// of the ones the guide names.
std::string GuideBlock(const std::string& guide, const std::string& what,
                       const EnigmaBbs::Options& options) {
  const std::string marker = "<!-- The BBS tests run the block below: " + what + ". -->";
  const std::size_t at = guide.find(marker);
  const std::size_t start = guide.find("```hjson\n", at);
  const std::size_t end = guide.find("```\n", start + 1);
  if (at == std::string::npos || start == std::string::npos || end == std::string::npos) {
    throw std::runtime_error("the guide shows no block for " + what);
  }
  std::string block = guide.substr(start + 8, end - start - 8);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{kGuideProgram, options.program},
        {kGuideIntake, options.intake}}) {
    for (std::size_t found = block.find(from); found != std::string::npos;
         found = block.find(from, found + to.size())) {
      block.replace(found, from.size(), to);
    }
  }
  return block;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string MakeFolder() {
  std::filesystem::create_directories(Cache() + "/instances");
  std::string pattern = Cache() + "/instances/bbs-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

std::string BbsBundleFolder() {
  const char* given = std::getenv("KELVOR_BBS_BUNDLE");
  return given != nullptr && *given != '\0' ? given : KELVOR_BBS_BUNDLE_DEFAULT;
}

std::string BbsUnavailable() {
  const std::string bundle = BbsBundleFolder();
  for (const char* part :
       {"enigma-overlay.tar.gz", "telnet-socket-0.2.4.tgz", "buffers-0.1.1.tgz"}) {
    if (!std::filesystem::exists(bundle + "/" + part)) {
      return "no ENiGMA\xc2\xbd bundle at " + bundle + " (" + part +
             " missing; KELVOR_BBS_BUNDLE names the folder)";
    }
  }
  if (FindOnPath("node").empty() || FindOnPath("npm").empty()) {
    return "no Node.js with npm on PATH, which ENiGMA\xc2\xbd needs (Node 20 or later)";
  }
  return "";
}

EnigmaBbs::EnigmaBbs(const Options& options) {
  SetUpTree();
  std::ostringstream guide;
  guide << std::ifstream(KELVOR_COORDINATORS_GUIDE, std::ios::binary).rdbuf();
  const std::string command = GuideBlock(guide.str(), "the doors menu's command", options);
  const std::string menu = GuideBlock(guide.str(), "the door's menu", options);
  folder_ = MakeFolder();
  WriteFile(folder_ + "/command.hjson", command);
  WriteFile(folder_ + "/menu.hjson", menu);
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    close(BoundLoopbackSocket(port_));
    std::error_code ignored;
    std::filesystem::remove_all(folder_ + "/enigma-bbs", ignored);
    process_.emplace(std::vector<std::string>{"/bin/bash", Script(), "run", Cache(), folder_,
                                              std::to_string(port_), folder_ + "/command.hjson",
                                              folder_ + "/menu.hjson"},
                     folder_ + "/enigma.log");
    if (process_->Says("System started!", kStartBound)) return;
    process_->Stop();
  }
  const std::string log = Log();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  throw std::runtime_error("the BBS did not start; it said:\n" + log);
}

EnigmaBbs::~EnigmaBbs() {
  if (process_) process_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

PtyOptions EnigmaBbs::Caller(const std::string& term, int rows, int columns) const {
  PtyOptions options;
  options.binary = kTelnetClient;
  options.arguments = {"127.0.0.1", std::to_string(port_)};
  options.term = term;
  options.rows = rows;
  options.columns = columns;
  return options;
}

std::string EnigmaBbs::Log() const {
  return process_ ? process_->Log() : "";
}

}  // namespace kelvor::test_support
