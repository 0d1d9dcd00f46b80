#include "devices/cups_printer_state.h"

#include <string_view>

namespace kelvor::devices {
namespace {

constexpr int kPrinterStopped = 5;

enum class Severity { kError, kWarning, kReport, kUnstated };

struct Reason {
  std::string_view keyword;  // without the severity suffix
  Severity severity;
};

Reason Split(std::string_view reason) {
  constexpr struct {
    std::string_view suffix;
    Severity severity;
  } kSuffixes[] = {
      {"-error", Severity::kError},
      {"-warning", Severity::kWarning},
      {"-report", Severity::kReport},
  };
  for (const auto& [suffix, severity] : kSuffixes) {
    if (reason.ends_with(suffix))
      return {reason.substr(0, reason.size() - suffix.size()), severity};
  }
  return {reason, Severity::kUnstated};
}

bool IsOutOfPaper(std::string_view keyword) {
  return keyword == "media-empty" || keyword == "media-needed";
}

}  // namespace

std::optional<console::ErrorCode> ErrorForPrinterState(int printer_state,
                                                       const std::vector<std::string>& reasons) {
  const bool stopped = printer_state == kPrinterStopped;
  bool fault = stopped;
  for (const std::string& text : reasons) {
    const Reason reason = Split(text);
    // IPP takes a reason without a suffix as an error; CUPS' own unsuffixed reasons
    // (paused, connecting-to-device, ...) only matter through the stopped state.
    const bool is_error = reason.severity == Severity::kError;
    if (IsOutOfPaper(reason.keyword) &&
        (stopped || is_error || reason.severity == Severity::kUnstated)) {
      return console::ErrorCode::kOutOfPaper;
    }
    if (reason.keyword == "offline" || is_error) fault = true;
  }
  if (fault) return console::ErrorCode::kDeviceFault;
  return std::nullopt;
}

}  // namespace kelvor::devices
