#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"

namespace kelvor::console {

// Where printed lines go. Send returns nothing when the bytes went out, or the error the
// printer's state calls for (device timeout, device fault, out of paper, device
// unavailable); a line that fails is not sent. A signal that ends the program while the
// printer waits may end it from Send (ProgramEnd).
class Printer {
 public:
  virtual ~Printer() = default;
  [[nodiscard]] virtual std::optional<ErrorCode> Send(std::string_view bytes) = 0;
  // Finishes the print-out in progress (the end of the program); with none, does nothing.
  virtual void Finish() = 0;
  // Why the last line that failed failed, in words, for the line the program leaves on the
  // standard error ("no print server answers at /run/cups/cups.sock").
  virtual std::string FailureCause() const = 0;
};

// The printer of a machine that has none: every line is "Device unavailable".
class NoPrinter final : public Printer {
 public:
  [[nodiscard]] std::optional<ErrorCode> Send(std::string_view) override {
    return ErrorCode::kDeviceUnavailable;
  }
  void Finish() override {}
  std::string FailureCause() const override { return "this program has no printer"; }
};

}  // namespace kelvor::console
