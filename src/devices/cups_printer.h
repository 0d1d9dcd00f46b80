#pragma once

#include <cups/cups.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace kelvor::console {

// The printer behind a CUPS destination: the user's default (lpoptions, PRINTER or LPDEST, else
// the server's default). Before each line the destination's state is asked of the server
// afresh; a line the state refuses is not sent. The lines that go out form one job ("Echo
// list", text/plain, the bytes unchanged), created with the first of them and finished by
// Finish(). Each exchange with the server gives up after a few seconds. Nothing is written to
// the terminal.
//
// Errors: device unavailable: no server to be reached, no default destination, or the
// destination refuses the job; out of paper; device fault: stopped, offline or failing, or the
// server lost in the middle of a print-out; device timeout: the server does not answer in time.
class CupsPrinter final : public Printer {
 public:
  // The user's CUPS server (client.conf, CUPS_SERVER).
  CupsPrinter();
  // Another server: a host name or the path of a local socket (the port is the user's).
  explicit CupsPrinter(std::string server);
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  [[nodiscard]] std::optional<ErrorCode> Send(std::string_view bytes) override;
  void Finish() override;

 private:
  struct CloseConnection {
    void operator()(http_t* connection) const { httpClose(connection); }
  };
  struct FreeDestination {
    void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
  };
  struct FreeDestinationInfo {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
  };
  using Connection = std::unique_ptr<http_t, CloseConnection>;

  Connection Connect() const;
  [[nodiscard]] std::optional<ErrorCode> FindDestination();
  [[nodiscard]] std::optional<ErrorCode> CheckState();
  [[nodiscard]] std::optional<ErrorCode> OpenJob();
  [[nodiscard]] std::optional<ErrorCode> Write(std::string_view bytes);
  void AbandonJob();
  // The error for a server that cannot be reached (any more).
  [[nodiscard]] ErrorCode LostServer();
  // The error for an exchange on connection that failed: a device timeout when the server did
  // not answer in time, LostServer() when it could not be reached, else (it answered,
  // refusing) refusal.
  [[nodiscard]] ErrorCode Failure(Connection& connection, ErrorCode refusal);

  std::string server_;  // empty: the user's
  Connection control_;  // the destination's look-up and state
  std::unique_ptr<cups_dest_t, FreeDestination> destination_;
  Connection job_stream_;  // the open job's document, busy until it is finished
  std::unique_ptr<cups_dinfo_t, FreeDestinationInfo> job_info_;
  bool printing_ = false;  // a line of the current print-out has gone out
};

}  // namespace kelvor::console
