#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/key_strings.h"
#include "devices/cups_printer.h"
#include "network/network_profile.h"
#include "support/cups_server.h"
#include "support/scenario.h"

// The printer a run of the program finds, the same for the program on the terminal and for
// the in-process run that gives the screens it should show.
namespace kelvor::test_support {

enum class PrintServer {
  kUnused,      // the run never prints
  kReady,       // a private CUPS server whose default printer prints
  kPaused,      // the same with the printer stopped: a device fault
  kOutOfPaper,  // the same with the printer stopped for want of paper
  kMissing,     // no server where the user's CUPS server should be
};

class PrintSetting {
 public:
  explicit PrintSetting(PrintServer kind) {
    if (kind == PrintServer::kUnused) return;
    if (kind == PrintServer::kMissing) {
      dead_.emplace();
      server_path_ = dead_->missing();
      return;
    }
    server_.emplace();
    server_->AddPrinter("echoes");
    server_->SetDefault("echoes");
    server_path_ = server_->socket_path();
    if (kind == PrintServer::kPaused) server_->Pause("echoes");
    if (kind == PrintServer::kOutOfPaper) StopForWantOfPaper();
  }

  // What the program's environment needs to find the printer.
  std::vector<std::string> Environment() const {
    if (server_path_.empty()) return {};
    return {"CUPS_SERVER=" + server_path_};
  }

  // The program run in-process with the same keys and the same printer.
  ScenarioOutcome Model(const std::vector<std::string>& keys) const {
    if (server_path_.empty()) return RunScenario(keys, network::BuiltInProfile());
    devices::CupsPrinter printer(network::PrintOutTitle(network::BuiltInProfile().settings),
                                 server_path_);
    return RunScenarioWithPrinter(keys, printer, network::BuiltInProfile());
  }

 private:
  // The test printer finds no paper at the next job and stops: a print-out through it, then
  // the wait for the stop.
  void StopForWantOfPaper() {
    server_->SetOutOfPaper(true);
    Model({console::keys::kRight, console::keys::kDown, console::keys::kEnter, " "});
    if (!WaitFor([&] { return server_->State("echoes").state == kStopped; })) {
      throw std::runtime_error("the test printer did not stop for want of paper");
    }
  }

  static constexpr int kStopped = 5;  // IPP printer-state

  std::optional<CupsServer> server_;
  std::optional<DeadServers> dead_;
  std::string server_path_;
};

}  // namespace kelvor::test_support
