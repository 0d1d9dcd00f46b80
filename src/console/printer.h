#pragma once

#include <string_view>

namespace kelvor::console {

// Where printed lines go. Send returns 0 when the bytes went out, or the error number the
// printer's state calls for (24, 25, 27, 68); a line that fails is not sent.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual int Send(std::string_view bytes) = 0;
  // Finishes the print-out in progress (the end of the program); with none, does nothing.
  virtual void Finish() = 0;
};

// The printer of a machine that has none: every line is error 68.
class NoPrinter final : public Printer {
 public:
  int Send(std::string_view) override { return 68; }
  void Finish() override {}
};

}  // namespace kelvor::console
