#include "support/terminal_output_check.h"

#include <cstdio>
#include <functional>

namespace kelvor::test_support {
namespace {

constexpr int kListed = 5;

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

bool IsAllowedOutside(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a';
}

std::string Describe(std::string_view output, std::size_t at) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(output[at]));
  const std::size_t from = at < 8 ? 0 : at - 8;
  std::string context;
  for (std::size_t i = from; i < output.size() && i < at + 8; ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    context += IsControl(byte) || byte >= 0x80 ? '.' : static_cast<char>(byte);
  }
  return "  byte " + std::string(hex) + " at offset " + std::to_string(at) + " (near \"" + context +
         "\")\n";
}

// A CSI's parameters and intermediates (0x20-0x3F) from `from`, then its final byte
// (0x40-0x7E): where that final byte is (or the end), each other byte reported on the way.
std::size_t EndOfCsi(std::string_view output, std::size_t from,
                     const std::function<void(std::size_t)>& report) {
  std::size_t at = from;
  for (; at < output.size(); ++at) {
    const auto byte = static_cast<unsigned char>(output[at]);
    if (byte >= 0x40 && byte <= 0x7E) break;
    if (byte < 0x20 || byte > 0x3F) report(at);
  }
  return at;
}

}  // namespace

std::string StrayControlBytes(std::string_view output) {
  std::string listed;
  int found = 0;
  auto report = [&](std::size_t at) {
    if (found++ < kListed) listed += Describe(output, at);
  };
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte != 0x1B) {
      if (IsControl(byte) && !IsAllowedOutside(byte)) report(i);
      continue;
    }
    if (i + 1 >= output.size()) break;  // a sequence cut off at the end
    if (output[i + 1] != '[') {
      ++i;  // ESC and one more byte (ESC 7, ESC =)
      if (IsControl(static_cast<unsigned char>(output[i]))) report(i);
      continue;
    }
    i = EndOfCsi(output, i + 2, report);
  }
  if (found == 0) return {};
  return std::to_string(found) + " stray control byte(s):\n" + listed;
}

int ControlSequences(std::string_view output, char final) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < output.size(); ++i) {
    if (output[i] != '\x1b' || output[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < output.size() && static_cast<unsigned char>(output[end]) >= 0x20 &&
           static_cast<unsigned char>(output[end]) <= 0x3F) {
      ++end;
    }
    if (end < output.size() && output[end] == final) ++count;
    i = end;
  }
  return count;
}

}  // namespace kelvor::test_support
