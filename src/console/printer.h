#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"

namespace kelvor::console {

// Where printed lines go. Send returns nothing when the bytes went out, or the failure: the
// error the printer's state calls for (device timeout, device fault, out of paper, device
// unavailable) and its cause ("no print server answers at /run/cups/cups.sock"); a line that
// fails is not sent. A signal that ends the program while the
// printer waits may end it from Send (ProgramEnd).
class Printer {
 public:
  virtual ~Printer() = default;
  [[nodiscard]] virtual std::optional<RaisedError> Send(std::string_view bytes) = 0;
  // Finishes the print-out in progress (the end of the program); with none, does nothing.
  virtual void Finish() = 0;
};

// The printer of a machine that has none: every line is "Device unavailable".
class NoPrinter final : public Printer {
 public:
  [[nodiscard]] std::optional<RaisedError> Send(std::string_view) override {
    return RaisedError{ErrorCode::kDeviceUnavailable, "this program has no printer"};
  }
  void Finish() override {}
};

}  // namespace kelvor::console
