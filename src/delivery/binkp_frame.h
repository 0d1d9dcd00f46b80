#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// binkp's frames: a two-byte header (the top bit set for a command, the other fifteen the
// length of what follows), then that many bytes. A command's first byte is its number, the
// rest its argument; a data frame's bytes belong to the file being sent.
namespace kelvor::delivery {

enum class Command : std::uint8_t {
  kNul = 0,
  kAdr = 1,
  kPwd = 2,
  kFile = 3,
  kOk = 4,
  kEob = 5,
  kGot = 6,
  kErr = 7,
  kBsy = 8,
  kGet = 9,
  kSkip = 10,
};

inline constexpr std::size_t kMostFrameBytes = 0x7FFF;

struct Frame {
  bool is_command = false;
  std::uint8_t command = 0;  // for a command: its number (any byte the other side sent)
  std::string data;          // a command's argument, or a data frame's bytes

  bool Is(Command c) const { return is_command && command == static_cast<std::uint8_t>(c); }
};

// A frame the other side sent that binkp has no reading for.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command frame; the argument is cut to what one frame holds.
std::string CommandFrame(Command command, std::string_view argument);
// A data frame; at most kMostFrameBytes of data.
std::string DataFrame(std::string_view data);

// Frames out of the bytes as they arrive, in any pieces. Taking every whole frame after each
// Feed keeps it to one part-read frame and the last piece fed.
class FrameReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole frame, once its bytes are all in. A command's argument loses the NUL
  // some mailers end it with. Throws FrameError for a command frame with no command byte.
  std::optional<Frame> Next();
  // Bytes fed and not yet taken as frames.
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace kelvor::delivery
