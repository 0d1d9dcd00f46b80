#pragma once

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/ending_signal.h"
#include "console/printer.h"
#include "devices/cups_library.h"

namespace kelvor::devices {

// The printer behind a CUPS destination: the user's default (lpoptions, PRINTER or LPDEST, else
// the server's default). Before each line the destination's state is asked of the server
// afresh; a line the state refuses is not sent. The lines that go out form one job, created
// with the first of them and finished by Finish(). The program's code page 437 goes to the
// server as UTF-8 (text/plain;charset=utf-8), which is what CUPS' text filter and today's
// printers read; control bytes (CR, LF, form feed) go as they are. Each exchange with the
// server gives up after a few seconds. Nothing is written to the terminal.
//
// Errors: device unavailable: no server to be reached, no default destination, or the
// destination refuses the job; out of paper; device fault: stopped, offline or failing, or the
// server lost in the middle of a print-out; device timeout: the server does not answer in time.
//
// libcups is loaded when the first line is printed (LoadCupsLibrary). Where it cannot be
// loaded, every line is device unavailable and LibraryFailure() says why.
//
// libcups's own waits go on through signals. Given the program's watch on its ending signal
// (EndWaitsOn), the printer's waits end as soon as that signal comes: the print-out is
// abandoned and Send ends the program (ProgramEnd, 128 + the signal).
class CupsPrinter final : public console::Printer {
 public:
  // The user's CUPS server (client.conf, CUPS_SERVER); each print-out is a job of that title
  // (code page 437, as the lines are).
  explicit CupsPrinter(std::string_view job_title);
  // Another server: a host name or the path of a local socket (the port is the user's); and
  // the library to load.
  CupsPrinter(std::string_view job_title, std::string server,
              std::string library = kCupsLibraryName);
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  [[nodiscard]] std::optional<console::RaisedError> Send(std::string_view bytes) override;
  void Finish() override;

  // The watch outlives the printer.
  void EndWaitsOn(console::EndingSignalWatch watch) { watch_ = watch; }

  // Empty, or why libcups could not be loaded: the loader's message.
  const std::string& LibraryFailure() const { return library_failure_; }

 private:
  // Each deleter holds the library's function that frees its object (an empty owner holds
  // none and frees nothing). A connection's socket is in a slot of the watch (if any) while
  // it is open.
  struct CloseConnection {
    decltype(&::httpClose) function;
    volatile sig_atomic_t* socket_slot;
    void operator()(http_t* connection) const {
      if (socket_slot != nullptr) *socket_slot = -1;
      function(connection);
    }
  };
  struct FreeDestination {
    decltype(&::cupsFreeDests) function;
    void operator()(cups_dest_t* destination) const { function(1, destination); }
  };
  struct FreeDestinationInfo {
    decltype(&::cupsFreeDestInfo) function;
    void operator()(cups_dinfo_t* info) const { function(info); }
  };
  using Connection = std::unique_ptr<http_t, CloseConnection>;
  using Destination = std::unique_ptr<cups_dest_t, FreeDestination>;
  using DestinationInfo = std::unique_ptr<cups_dinfo_t, FreeDestinationInfo>;

  // Loads libcups once; false when it cannot be had.
  bool LoadLibrary();
  [[nodiscard]] std::optional<console::RaisedError> SendLine(std::string_view bytes);
  // The signal ending the program, 0 while none has come.
  int EndingSignal() const { return watch_.number != nullptr ? *watch_.number : 0; }
  // Asked by libcups each time a wait has gone a slice without an answer: whether to go on.
  static int KeepWaiting(http_t* connection, void* printer);
  // slot: which of the watch's socket slots the connection takes.
  Connection Connect(int slot) const;
  // The sockets of the open connections in their slots, as libcups may have connected anew.
  void NoteSockets() const;
  [[nodiscard]] std::optional<console::RaisedError> FindDestination();
  [[nodiscard]] std::optional<console::RaisedError> CheckState();
  [[nodiscard]] std::optional<console::RaisedError> OpenJob();
  [[nodiscard]] std::optional<console::RaisedError> Write(std::string_view bytes);
  void AbandonJob();
  // The server as messages name it: its host or the path of its local socket.
  std::string Server() const;
  // The destination's name, once it is found.
  std::string DestinationName() const;
  // The failure of a server that cannot be reached (any more).
  [[nodiscard]] console::RaisedError LostServer();
  // The failure of an exchange on connection: a device timeout when the server did
  // not answer in time, LostServer() when it could not be reached, else (it answered,
  // refusing) refusal, the refused step (what) told with the server's own words.
  [[nodiscard]] console::RaisedError ExchangeFailure(Connection& connection,
                                                     console::ErrorCode refusal,
                                                     std::string_view what);

  std::string job_title_;  // UTF-8
  std::string server_;     // empty: the user's
  std::string library_name_;
  std::optional<CupsLibrary> cups_;  // loaded at the first line
  std::string library_failure_;
  Connection control_;  // the destination's look-up and state
  Destination destination_;
  Connection job_stream_;  // the open job's document, busy until it is finished
  DestinationInfo job_info_;
  bool printing_ = false;  // a line of the current print-out has gone out
  console::EndingSignalWatch watch_;
  bool ended_by_signal_ = false;  // then the print-out is abandoned, never finished
};

}  // namespace kelvor::devices
