// The calling side of a binkp session under any bytes from the other side, cut into reads
// anywhere, the link timing out or closing between them.
//
// Input: a settings byte (bits 0-1: the files sent: the packet and the application, one
// empty file, one file of three data frames, or none), then reads: a command byte (0: the
// link times out; 255: the other side closes; else the read's length) and the read's bytes.
// After the last read the other side closes.
//
// Checked: the session ends by returning or by a DeliveryError, nothing else; its lines for
// the user, the error's included, are printable ASCII; what it sends is whole frames of the
// kinds a sender that takes nothing uses (system lines, its address, the password "-", its
// files, refusals, its end of batch), its address and password first, each refusal answering
// a file offered; it returns only after the other side took every file, at its size, and
// ended its batch (or says how the session ended otherwise); a failure names only files the
// other side took.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/binkp_frame.h"
#include "delivery/binkp_session.h"
#include "delivery/delivery_error.h"
#include "delivery/link.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"

namespace kelvor::fuzz {
namespace {

using delivery::Command;
using delivery::Frame;
using delivery::FrameReader;
using delivery::LinkError;

constexpr std::uint8_t kTimesOut = 0;
constexpr std::uint8_t kCloses = 255;

// The other side as the input plays it; what the session sends is kept.
class FuzzLink final : public delivery::Link {
 public:
  explicit FuzzLink(FuzzBytes& input) : input_(input) {}

  void Send(std::string_view bytes, delivery::Clock::time_point) override { sent += bytes; }

  std::size_t Receive(std::span<char> into, delivery::Clock::time_point) override {
    if (input_.empty()) throw LinkError(LinkError::Kind::kClosed, "closed");
    const std::uint8_t command = input_.Byte();
    if (command == kTimesOut) throw LinkError(LinkError::Kind::kTimedOut, "timed out");
    if (command == kCloses) throw LinkError(LinkError::Kind::kClosed, "closed");
    const std::string_view bytes = input_.Take(std::min<std::size_t>(command, into.size()));
    if (bytes.empty()) throw LinkError(LinkError::Kind::kClosed, "closed");
    std::copy(bytes.begin(), bytes.end(), into.begin());
    received += bytes;
    return bytes.size();
  }

  void Close(delivery::Clock::time_point) override { closed = true; }

  std::string sent;
  std::string received;  // every byte the session was given
  bool closed = false;

 private:
  FuzzBytes& input_;
};

std::vector<delivery::OutboundFile> FilesFor(std::uint8_t settings) {
  switch (settings & 3) {
    case 0:
      return {{"1a2b3c4d.pkt", std::string(300, 'p'), 1700000000},
              {"SMITH.APP", std::string(565, 'a'), 1700000000}};
    case 1:
      return {{"EMPTY.APP", "", 0}};
    case 2:
      return {{"LARGE.APP", std::string(20000, 'l'), 1}};
    default:
      return {};
  }
}

// Whole frames only: a frame cut short is not one.
std::vector<Frame> FramesOf(std::string_view bytes, bool& whole) {
  FrameReader reader;
  reader.Feed(bytes);
  std::vector<Frame> frames;
  try {
    while (auto frame = reader.Next()) frames.push_back(*frame);
  } catch (const delivery::FrameError&) {
    whole = false;
    return frames;
  }
  whole = reader.buffered() == 0;
  return frames;
}

bool Printable(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// A size as binkp writes it, leading zeros and all; a word that is none is -1.
long long SizeOf(std::string_view word) {
  if (word.empty() || word.size() > 18) return -1;
  long long value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The other side took the file at its size: an M_GOT naming it and its size.
bool Took(const std::vector<Frame>& frames, const delivery::OutboundFile& file) {
  for (const Frame& frame : frames) {
    if (!frame.Is(Command::kGot)) continue;
    const std::vector<std::string_view> words = Words(frame.data);
    if (words.size() >= 2 && words[0] == file.name &&
        SizeOf(words[1]) == static_cast<long long>(file.bytes.size())) {
      return true;
    }
  }
  return false;
}

void CheckSent(const std::string& sent, std::size_t offered) {
  bool whole = true;
  const std::vector<Frame> frames = FramesOf(sent, whole);
  Require(whole, "the session sends whole frames");
  std::size_t skips = 0;
  bool address_sent = false;
  bool password_sent = false;
  for (const Frame& frame : frames) {
    if (!frame.is_command) {
      Require(password_sent, "file data only after the password");
      continue;
    }
    switch (static_cast<Command>(frame.command)) {
      case Command::kNul:
        break;
      case Command::kAdr:
        Require(!address_sent && frame.data == "1:3941/9999.5", "the 4D address, once");
        address_sent = true;
        break;
      case Command::kPwd:
        Require(address_sent && !password_sent && frame.data == "-",
                "the password \"-\", once, after the address");
        password_sent = true;
        break;
      case Command::kFile:
      case Command::kEob:
        Require(password_sent, "files and the end of the batch only after the password");
        break;
      case Command::kSkip:
        ++skips;
        break;
      default:
        Require(false, "a sender that takes nothing sends no other command");
    }
  }
  Require(skips <= offered, "each refusal answers a file offered");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  FuzzBytes input(data, size);
  const std::vector<delivery::OutboundFile> files = FilesFor(input.Byte());
  FuzzLink link(input);
  const delivery::SessionIdentity identity{.address = {1, 3941, 9999, 5},
                                           .system_name = "The Night Owl",
                                           .sysop = "John Smith",
                                           .location = "Springfield, IL",
                                           .mailer = "kelvor/0.1.0"};
  delivery::SessionOptions options;
  options.peer_name = "127.0.0.1:24554";
  options.expected_address = {1, 3941, 17, 0};
  std::vector<std::string> lines;
  bool returned = false;
  bool ended_cleanly = false;
  std::vector<std::string> taken;
  try {
    const delivery::SessionOutcome outcome =
        delivery::SendFiles(link, identity, files, options,
                            [&lines](const std::string& line) { lines.push_back(line); });
    returned = true;
    ended_cleanly = outcome.unclean_end.empty();
    if (!ended_cleanly) lines.push_back(outcome.unclean_end);
    Require(outcome.remote_address == "1:3941/17", "it returns having reached the node meant");
  } catch (const delivery::DeliveryError& error) {
    lines.emplace_back(error.what());
    taken = error.taken();
  }
  for (const std::string& line : lines) {
    Require(!line.empty() && Printable(line), "the user's lines are printable ASCII");
  }

  bool whole = true;
  const std::vector<Frame> received = FramesOf(link.received, whole);
  std::size_t offered = 0;
  for (const Frame& frame : received) offered += frame.Is(Command::kFile) ? 1 : 0;
  CheckSent(link.sent, offered);
  if (returned) {
    for (const delivery::OutboundFile& file : files) {
      Require(Took(received, file), "it returns only once every file was taken at its size");
    }
  }
  if (returned && ended_cleanly) {
    bool ended = false;
    for (const Frame& frame : received) ended = ended || frame.Is(Command::kEob);
    Require(ended, "it says the session ended cleanly only once the other side ended its batch");
    Require(link.closed, "it closes the link when done");
  }
  for (const std::string& name : taken) {
    bool confirmed = false;
    for (const delivery::OutboundFile& file : files) {
      confirmed = confirmed || (file.name == name && Took(received, file));
    }
    Require(confirmed, "a file it says the other side took was taken at its size");
  }
  return 0;
}
