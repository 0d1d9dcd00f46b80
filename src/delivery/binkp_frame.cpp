#include "delivery/binkp_frame.h"

namespace kelvor::delivery {
namespace {

constexpr unsigned kCommandBit = 0x8000;

std::string Header(bool command, std::size_t length) {
  const unsigned word = (command ? kCommandBit : 0U) | static_cast<unsigned>(length);
  std::string out;
  out += static_cast<char>((word >> 8) & 0xFF);
  out += static_cast<char>(word & 0xFF);
  return out;
}

}  // namespace

std::string CommandFrame(Command command, std::string_view argument) {
  argument = argument.substr(0, kMostFrameBytes - 1);
  std::string out = Header(true, argument.size() + 1);
  out += static_cast<char>(command);
  out += argument;
  return out;
}

std::string DataFrame(std::string_view data) {
  data = data.substr(0, kMostFrameBytes);
  return Header(false, data.size()) + std::string(data);
}

void FrameReader::Feed(std::string_view bytes) {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_ += bytes;
}

std::optional<Frame> FrameReader::Next() {
  const std::string_view waiting = std::string_view(buffer_).substr(start_);
  if (waiting.size() < 2) return std::nullopt;
  const unsigned word =
      (static_cast<unsigned char>(waiting[0]) << 8) | static_cast<unsigned char>(waiting[1]);
  const std::size_t length = word & ~kCommandBit;
  if (waiting.size() < 2 + length) return std::nullopt;
  Frame frame;
  frame.is_command = (word & kCommandBit) != 0;
  std::string_view data = waiting.substr(2, length);
  start_ += 2 + length;
  if (frame.is_command) {
    if (data.empty()) throw FrameError("a command frame without a command");
    frame.command = static_cast<std::uint8_t>(data.front());
    data.remove_prefix(1);
    if (data.ends_with('\0')) data.remove_suffix(1);
  }
  frame.data = std::string(data);
  return frame;
}

}  // namespace kelvor::delivery
