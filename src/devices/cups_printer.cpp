#include "devices/cups_printer.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "devices/cups_printer_state.h"
#include "screen/cp437.h"

namespace kelvor::devices {
namespace {

// The longest the printer waits for the server at one step of an exchange (libcups waits up to
// a second more for a "100 Continue" before it sends a request's body).
constexpr int kTimeoutMilliseconds = 3000;
// Plain text with its character set said: CUPS' text filter reads plain text as UTF-8, and
// would print code page 437's letters as boxes.
constexpr char kDocumentFormat[] = "text/plain;charset=utf-8";
constexpr std::time_t kTimeoutSeconds = kTimeoutMilliseconds / 1000;
// libcups's waits are cut into slices this long, so that an ending signal is seen between them
// even on a socket it has opened anew, which the signal does not know to shut down.
constexpr double kWaitSliceSeconds = 0.1;
// The watch's socket slots.
constexpr int kControlSocket = 0;
constexpr int kJobSocket = 1;
static_assert(kJobSocket < console::EndingSignalWatch::kSockets);

struct DeleteResponse {
  decltype(&::ippDelete) function;
  void operator()(ipp_t* response) const { function(response); }
};
using Response = std::unique_ptr<ipp_t, DeleteResponse>;

bool Succeeded(ipp_status_t status) {
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

std::string PrinterUri(const CupsLibrary& cups, const cups_dest_t& destination) {
  if (const char* uri = cups.cupsGetOption("printer-uri-supported", destination.num_options,
                                           destination.options)) {
    return uri;
  }
  char uri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                        cups.ippPort(), "/printers/%s", destination.name);
  return uri;
}

std::vector<std::string> Keywords(const CupsLibrary& cups, ipp_attribute_t* attribute) {
  std::vector<std::string> keywords;
  for (int i = 0; i < cups.ippGetCount(attribute); ++i) {
    if (const char* keyword = cups.ippGetString(attribute, i, nullptr)) {
      keywords.emplace_back(keyword);
    }
  }
  return keywords;
}

console::RaisedError Failed(console::ErrorCode code, std::string cause) {
  return {.code = code, .cause = std::move(cause)};
}

}  // namespace

CupsPrinter::CupsPrinter(std::string_view job_title) : CupsPrinter(job_title, "") {}

CupsPrinter::CupsPrinter(std::string_view job_title, std::string server, std::string library)
    : job_title_(screen::cp437::ToUtf8(job_title)),
      server_(std::move(server)),
      library_name_(std::move(library)) {}

CupsPrinter::~CupsPrinter() {
  Finish();
}

std::optional<console::RaisedError> CupsPrinter::Send(std::string_view bytes) {
  std::optional<console::RaisedError> failure;
  if (EndingSignal() == 0) failure = SendLine(bytes);
  // A signal that ends the program ends the print-out, whatever became of the line: a wait it
  // cut short is no printer's fault.
  if (const int ending = EndingSignal(); ending != 0) {
    ended_by_signal_ = true;
    Finish();
    throw console::ProgramEnd{console::kExitSignalBase + ending};
  }
  return failure;
}

std::optional<console::RaisedError> CupsPrinter::SendLine(std::string_view bytes) {
  if (!LoadLibrary()) {
    return Failed(console::ErrorCode::kDeviceUnavailable,
                  "the printing library " + library_name_ +
                      " (Debian package libcups2) cannot be loaded: " + library_failure_);
  }
  NoteSockets();
  if (!control_) control_ = Connect(kControlSocket);
  if (!control_) return LostServer();
  if (auto failure = FindDestination()) return failure;
  if (auto failure = CheckState()) return failure;
  if (!job_stream_) {
    if (auto failure = OpenJob()) return failure;
  }
  if (auto failure = Write(screen::cp437::ToUtf8Text(bytes))) return failure;
  printing_ = true;
  return std::nullopt;
}

void CupsPrinter::Finish() {
  // After an ending signal the server is not waited for again: the job is left unfinished and
  // the server drops it with the connection.
  if (EndingSignal() != 0) ended_by_signal_ = true;
  if (job_stream_ && !ended_by_signal_) {
    cups_->cupsFinishDestDocument(job_stream_.get(), destination_.get(), job_info_.get());
  }
  AbandonJob();
  // The next print-out looks for the default destination afresh.
  destination_.reset();
  control_.reset();
  printing_ = false;
}

bool CupsPrinter::LoadLibrary() {
  if (cups_) return true;
  // A library that is not there now will not be there at the next line either.
  if (!library_failure_.empty()) return false;
  CupsLibraryLoad load = LoadCupsLibrary(library_name_);
  if (!load.library) {
    library_failure_ = load.failure;
    return false;
  }
  cups_ = *load.library;
  return true;
}

CupsPrinter::Connection CupsPrinter::Connect(int slot) const {
  const std::string host = server_.empty() ? cups_->cupsServer() : server_;
  // libcups looks at its cancel flag (an int, as sig_atomic_t is here) between the slices of
  // its wait for the connection, and only reads it.
  static_assert(std::is_same_v<sig_atomic_t, int>);
  int* cancel = const_cast<int*>(watch_.number);
  volatile sig_atomic_t* socket_slot = watch_.sockets != nullptr ? &watch_.sockets[slot] : nullptr;
  Connection connection(cups_->httpConnect2(host.c_str(), cups_->ippPort(), nullptr, AF_UNSPEC,
                                            cups_->cupsEncryption(),
                                            /*blocking=*/1, kTimeoutMilliseconds, cancel),
                        {cups_->httpClose, socket_slot});
  if (!connection) return connection;
  cups_->httpSetTimeout(connection.get(), kWaitSliceSeconds, KeepWaiting,
                        const_cast<CupsPrinter*>(this));
  if (socket_slot != nullptr) {
    const int socket = cups_->httpGetFd(connection.get());
    *socket_slot = socket;
    // A signal that came before the slot was filled did not see the socket.
    if (EndingSignal() != 0) shutdown(socket, SHUT_RDWR);
  }
  return connection;
}

void CupsPrinter::NoteSockets() const {
  if (watch_.sockets == nullptr) return;
  if (control_) watch_.sockets[kControlSocket] = cups_->httpGetFd(control_.get());
  if (job_stream_) watch_.sockets[kJobSocket] = cups_->httpGetFd(job_stream_.get());
}

// Until an ending signal, and while the server has been heard from (or the exchange began)
// within the timeout.
int CupsPrinter::KeepWaiting(http_t* connection, void* printer) {
  const auto& self = *static_cast<const CupsPrinter*>(printer);
  if (self.EndingSignal() != 0) return 0;
  return std::time(nullptr) - self.cups_->httpGetActivity(connection) < kTimeoutSeconds ? 1 : 0;
}

std::optional<console::RaisedError> CupsPrinter::FindDestination() {
  if (destination_) return std::nullopt;
  destination_ = Destination(cups_->cupsGetNamedDest(control_.get(), nullptr, nullptr),
                             {cups_->cupsFreeDests});
  if (!destination_) {
    return ExchangeFailure(control_, console::ErrorCode::kDeviceUnavailable,
                           "no default printer is set up");
  }
  return std::nullopt;
}

std::optional<console::RaisedError> CupsPrinter::CheckState() {
  static const char* const kAttributes[] = {"printer-state", "printer-state-reasons"};
  ipp_t* request = cups_->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(*cups_, *destination_).c_str());
  cups_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       std::size(kAttributes), nullptr, kAttributes);
  const Response response(cups_->cupsDoRequest(control_.get(), request, "/"), {cups_->ippDelete});
  const std::string what = "the state of printer " + DestinationName() + " is not known";
  if (!response) return ExchangeFailure(control_, console::ErrorCode::kDeviceUnavailable, what);
  if (!Succeeded(cups_->ippGetStatusCode(response.get()))) {
    return Failed(console::ErrorCode::kDeviceUnavailable, what + ": the print server at " +
                                                              Server() + " says \"" +
                                                              cups_->cupsLastErrorString() + "\"");
  }
  const int state = cups_->ippGetInteger(
      cups_->ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0);
  const std::vector<std::string> reasons = Keywords(
      *cups_, cups_->ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD));
  const auto error = ErrorForPrinterState(state, reasons);
  if (!error) return std::nullopt;
  std::string told;
  for (const std::string& reason : reasons) told += (told.empty() ? "" : ", ") + reason;
  return Failed(*error, "printer " + DestinationName() +
                            (state == IPP_PSTATE_STOPPED ? " is stopped" : " reports a fault") +
                            (told.empty() ? "" : " (" + told + ")"));
}

std::optional<console::RaisedError> CupsPrinter::OpenJob() {
  Connection stream = Connect(kJobSocket);
  if (!stream) return LostServer();
  DestinationInfo info(cups_->cupsCopyDestInfo(stream.get(), destination_.get()),
                       {cups_->cupsFreeDestInfo});
  const std::string refused = "printer " + DestinationName() + " does not take the print-out";
  if (!info) return ExchangeFailure(stream, console::ErrorCode::kDeviceUnavailable, refused);
  int job_id = 0;
  const ipp_status_t created = cups_->cupsCreateDestJob(
      stream.get(), destination_.get(), info.get(), &job_id, job_title_.c_str(), 0, nullptr);
  // Refused, as by a destination that does not accept jobs.
  if (!Succeeded(created) || job_id == 0)
    return ExchangeFailure(stream, console::ErrorCode::kDeviceUnavailable, refused);
  if (cups_->cupsStartDestDocument(stream.get(), destination_.get(), info.get(), job_id,
                                   job_title_.c_str(), kDocumentFormat, 0, nullptr,
                                   /*last_document=*/1) != HTTP_STATUS_CONTINUE) {
    cups_->cupsCancelDestJob(control_.get(), destination_.get(), job_id);
    return ExchangeFailure(stream, console::ErrorCode::kDeviceUnavailable, refused);
  }
  job_stream_ = std::move(stream);
  job_info_ = std::move(info);
  return std::nullopt;
}

std::optional<console::RaisedError> CupsPrinter::Write(std::string_view bytes) {
  // A write of no bytes would end the document.
  if (bytes.empty()) return std::nullopt;
  // Flushed at once so that a lost server shows at this line, not at the end of the job.
  // The caller's bytes live through this call, a temporary of the caller's too (which cppcheck
  // takes for one that has gone).
  // cppcheck-suppress danglingTemporaryLifetime
  if (cups_->cupsWriteRequestData(job_stream_.get(), bytes.data(), bytes.size()) ==
          HTTP_STATUS_CONTINUE &&
      cups_->httpFlushWrite(job_stream_.get()) >= 0) {
    return std::nullopt;
  }
  const int failure = cups_->httpError(job_stream_.get());
  // The server has lost the document; what is left of the print-out starts a new job.
  AbandonJob();
  if (failure == ETIMEDOUT) {
    return Failed(console::ErrorCode::kDeviceTimeout,
                  "the print server at " + Server() + " did not take the print-out in time");
  }
  return Failed(console::ErrorCode::kDeviceFault,
                "the print server at " + Server() + " lost the print-out" +
                    (failure != 0 ? std::string(": ") + std::strerror(failure) : ""));
}

void CupsPrinter::AbandonJob() {
  job_stream_.reset();
  job_info_.reset();
}

std::string CupsPrinter::Server() const {
  return server_.empty() ? cups_->cupsServer() : server_;
}

std::string CupsPrinter::DestinationName() const {
  return destination_ && destination_->name != nullptr ? destination_->name : "(none)";
}

console::RaisedError CupsPrinter::LostServer() {
  // Its job's document is lost with it; the rest of the print-out starts a new job once the
  // server is back.
  AbandonJob();
  if (printing_) {
    return Failed(console::ErrorCode::kDeviceFault,
                  "the print server at " + Server() + " answers no more");
  }
  return Failed(console::ErrorCode::kDeviceUnavailable, "no print server answers at " + Server());
}

console::RaisedError CupsPrinter::ExchangeFailure(Connection& connection,
                                                  console::ErrorCode refusal,
                                                  std::string_view what) {
  const int error = cups_->httpError(connection.get());
  const bool unanswered =
      error != 0 || cups_->cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  if (!unanswered) {
    return Failed(refusal, std::string(what) + ": the print server at " + Server() + " says \"" +
                               cups_->cupsLastErrorString() + "\"");
  }
  // A connection that failed starts afresh at the next line.
  connection.reset();
  if (error == ETIMEDOUT) {
    return Failed(console::ErrorCode::kDeviceTimeout,
                  "the print server at " + Server() + " did not answer in time");
  }
  return LostServer();
}

}  // namespace kelvor::devices
