#include "delivery/binkp_trace.h"

#include <array>
#include <string_view>

#include "base/display_text.h"

namespace kelvor::delivery {
namespace {

// By command number, as binkp numbers them (binkp_frame.h).
constexpr std::array<std::string_view, 11> kCommandNames = {"M_NUL", "M_ADR", "M_PWD", "M_FILE",
                                                            "M_OK",  "M_EOB", "M_GOT", "M_ERR",
                                                            "M_BSY", "M_GET", "M_SKIP"};

}  // namespace

std::string CommandName(std::uint8_t command) {
  if (command < kCommandNames.size()) return std::string(kCommandNames[command]);
  return "command " + std::to_string(command);
}

std::string DescribedFrame(const Frame& frame) {
  if (!frame.is_command) {
    return "data, " + std::to_string(frame.data.size()) +
           (frame.data.size() == 1 ? " byte" : " bytes");
  }
  std::string line = CommandName(frame.command);
  if (frame.data.empty()) return line;
  const std::string_view argument(frame.data);
  line += " " + base::ShownText(argument.substr(0, kMostTracedArgument), '?',
                                base::ShownBytes::kPrintableAscii);
  if (argument.size() > kMostTracedArgument) line += "...";
  return line;
}

}  // namespace kelvor::delivery
