#include "delivery/binkp_session.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "delivery/binkp_frame.h"
#include "delivery/delivery_error.h"

namespace kelvor::delivery {
namespace {

constexpr std::size_t kDataChunkBytes = 8192;
constexpr std::size_t kReadBytes = 16384;
// How often the other side may ask for a file again from an offset before we give up.
constexpr int kMostResumes = 3;

// A text for a system line: no control characters.
std::string SystemLineText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out;
}

// RFC 822 date in UTC, as binkp's TIME line has it.
std::string TimeLine(std::time_t now) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "TIME %s, %02d %s %04d %02d:%02d:%02d +0000",
                kDays[static_cast<std::size_t>(utc.tm_wday % 7)], utc.tm_mday,
                kMonths[static_cast<std::size_t>(utc.tm_mon % 12)], utc.tm_year + 1900, utc.tm_hour,
                utc.tm_min, utc.tm_sec);
  return text.data();
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

std::optional<long long> Number(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether an error the other side gave in answer to our password is about passwords: a node
// that knows our address wants its own (or a digest of it) instead of "-".
bool AboutPassword(std::string_view text) {
  std::string lower;
  for (const char c : text) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const std::string_view word : {"password", "passwd", "secur", "md5", "auth"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

class Session {
 public:
  Session(Link& link, const SessionIdentity& identity, const SessionOptions& options,
          const Progress& progress)
      : link_(link), identity_(identity), options_(options), progress_(progress) {}

  SessionOutcome Run(std::span<const OutboundFile> files) {
    SendHandshake();
    WaitForAddress();
    Send(CommandFrame(Command::kPwd, "-"), "sending the password");
    WaitForAcceptance();
    for (const OutboundFile& file : files) SendFile(file);
    Send(CommandFrame(Command::kEob, ""), "ending the session");
    const auto until = Deadline();
    while (!remote_batch_ended_) Handle(NextFrame(until, "waiting for the end of the session"));
    link_.Close(Deadline());
    return outcome_;
  }

 private:
  Clock::time_point Deadline() const { return Clock::now() + options_.step_timeout; }

  [[noreturn]] void Fail(const std::string& line) const { throw DeliveryError(line); }

  [[noreturn]] void LinkFailed(const LinkError& error, std::string_view doing) const {
    switch (error.kind()) {
      case LinkError::Kind::kTimedOut:
        Fail(options_.peer_name + " did not answer within " + WaitText(options_.step_timeout) +
             " (" + std::string(doing) + ")");
      case LinkError::Kind::kClosed:
        Fail("the connection to " + options_.peer_name + " was lost (" + std::string(doing) + ")");
      case LinkError::Kind::kFailed:
        break;
    }
    Fail("the connection to " + options_.peer_name + " failed (" + std::string(doing) +
         "): " + error.what());
  }

  void Send(const std::string& bytes, std::string_view doing) {
    try {
      link_.Send(bytes, Deadline());
    } catch (const LinkError& error) {
      LinkFailed(error, doing);
    }
  }

  Frame NextFrame(Clock::time_point until, std::string_view doing) {
    for (;;) {
      try {
        if (auto frame = reader_.Next()) return *std::move(frame);
      } catch (const FrameError& error) {
        Fail(options_.peer_name + " broke the binkp protocol: " + error.what());
      }
      std::array<char, kReadBytes> bytes{};
      try {
        reader_.Feed(std::string_view(bytes.data(), link_.Receive(bytes, until)));
      } catch (const LinkError& error) {
        LinkFailed(error, doing);
      }
    }
  }

  void SendHandshake() {
    std::string bytes;
    const auto line = [&bytes](std::string_view text) {
      bytes += CommandFrame(Command::kNul, text);
    };
    line("SYS " + SystemLineText(identity_.system_name));
    line("ZYZ " + SystemLineText(identity_.sysop));
    line("LOC " + SystemLineText(identity_.location));
    line("VER " + SystemLineText(identity_.mailer) + " binkp/1.0");
    line(TimeLine(options_.now));
    bytes += CommandFrame(Command::kAdr, FormatFtnAddress(identity_.address));
    Send(bytes, "sending our address");
  }

  // The frames of the handshake every step shares: system lines, busy and error ends.
  bool HandleHandshakeFrame(const Frame& frame) {
    if (frame.Is(Command::kNul)) {
      NoteSystemLine(frame.data);
      return true;
    }
    if (frame.Is(Command::kBsy)) {
      Fail(options_.peer_name + " is busy: " + Said(frame.data) + "; try again later");
    }
    return false;
  }

  std::string Said(std::string_view text) const {
    const std::string printable = PrintableText(text);
    return printable.empty() ? "it gave no reason" : "\"" + printable + "\"";
  }

  void NoteSystemLine(std::string_view text) {
    if (text.starts_with("SYS ")) outcome_.remote_system = PrintableText(text.substr(4));
    if (text.starts_with("ZYZ ")) outcome_.remote_sysop = PrintableText(text.substr(4));
  }

  void WaitForAddress() {
    const auto until = Deadline();
    for (;;) {
      const Frame frame = NextFrame(until, "waiting for its address");
      if (HandleHandshakeFrame(frame)) continue;
      if (frame.Is(Command::kErr)) {
        Fail(options_.peer_name + " refused the session: " + Said(frame.data));
      }
      if (frame.Is(Command::kAdr)) return CheckAddress(frame.data);
      if (frame.is_command) {
        Fail(options_.peer_name + " broke the binkp protocol: command " +
             std::to_string(frame.command) + " before its address");
      }
    }
  }

  void CheckAddress(std::string_view list) {
    const std::string wanted = FormatFtnAddress(options_.expected_address);
    for (std::string_view word : Words(list)) {
      const std::string_view address = word.substr(0, word.find('@'));
      if (ParseFtnAddress(address) == options_.expected_address) {
        outcome_.remote_address = wanted;
        std::string line = "connected to " + wanted;
        if (!outcome_.remote_system.empty()) line += ", " + outcome_.remote_system;
        if (!outcome_.remote_sysop.empty()) line += " (sysop " + outcome_.remote_sysop + ")";
        progress_(line);
        return;
      }
    }
    const std::string presented = PrintableText(list);
    Fail(options_.peer_name + " is not " + wanted + ": it presents " +
         (presented.empty() ? "no address" : presented));
  }

  void WaitForAcceptance() {
    const auto until = Deadline();
    for (;;) {
      const Frame frame = NextFrame(until, "waiting for it to accept the session");
      if (HandleHandshakeFrame(frame)) continue;
      if (frame.Is(Command::kErr) && AboutPassword(frame.data)) {
        Fail(outcome_.remote_address + " wants a password for " +
             FormatFtnAddress(identity_.address) + " (" + Said(frame.data) +
             "); this program sends without one: ask the coordinator, or send the packet "
             "with a mailer of your own (--packet)");
      }
      if (frame.Is(Command::kErr)) {
        Fail(options_.peer_name + " refused the session: " + Said(frame.data));
      }
      if (frame.Is(Command::kOk)) return;
      if (frame.is_command) {
        Fail(options_.peer_name + " broke the binkp protocol: command " +
             std::to_string(frame.command) + " before accepting the session");
      }
    }
  }

  void SendFile(const OutboundFile& file) {
    progress_("sending " + file.name + " (" + std::to_string(file.bytes.size()) + " bytes)");
    SendFrom(file, 0);
    int resumes = 0;
    const auto until = Deadline();
    const std::string doing = "waiting for it to take " + file.name;
    for (;;) {
      const Frame frame = NextFrame(until, doing);
      const std::vector<std::string_view> words = Words(frame.data);
      const bool ours = !words.empty() && words[0] == file.name;
      if (ours && frame.Is(Command::kGot)) {
        if (words.size() < 2 || Number(words[1]) != static_cast<long long>(file.bytes.size())) {
          Fail(outcome_.remote_address + " took " + file.name +
               " with another size: " + Said(frame.data));
        }
        progress_("received by " + outcome_.remote_address);
        return;
      }
      if (ours && frame.Is(Command::kSkip)) {
        Fail(outcome_.remote_address + " refused " + file.name +
             " (M_SKIP): it will not take it now; nothing was delivered");
      }
      if (ours && frame.Is(Command::kGet)) {
        const auto offset = words.size() >= 4 ? Number(words[3]) : std::nullopt;
        if (!offset || *offset > static_cast<long long>(file.bytes.size()) ||
            ++resumes > kMostResumes) {
          Fail(outcome_.remote_address + " asked for " + file.name +
               " in a way this program cannot serve: " + Said(frame.data));
        }
        SendFrom(file, static_cast<std::size_t>(*offset));
        continue;
      }
      Handle(frame);
    }
  }

  void SendFrom(const OutboundFile& file, std::size_t offset) {
    std::string bytes = CommandFrame(
        Command::kFile, file.name + " " + std::to_string(file.bytes.size()) + " " +
                            std::to_string(file.modified) + " " + std::to_string(offset));
    for (std::size_t at = offset; at < file.bytes.size(); at += kDataChunkBytes) {
      bytes += DataFrame(std::string_view(file.bytes).substr(at, kDataChunkBytes));
    }
    Send(bytes, "sending " + file.name);
  }

  // A frame outside the exchange under way: what the other side offers is refused, its
  // data dropped; it ending its batch, an error or a busy node noted.
  void Handle(const Frame& frame) {
    if (!frame.is_command || frame.Is(Command::kNul)) return;
    if (frame.Is(Command::kFile)) {
      const std::vector<std::string_view> words = Words(frame.data);
      std::string refusal;
      for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
        refusal += (i == 0 ? "" : " ") + std::string(words[i]);
      }
      Send(CommandFrame(Command::kSkip, refusal), "refusing a file it offered");
      return;
    }
    if (frame.Is(Command::kEob)) {
      remote_batch_ended_ = true;
      return;
    }
    if (frame.Is(Command::kErr)) {
      Fail(options_.peer_name + " ended the session: " + Said(frame.data));
    }
    if (frame.Is(Command::kBsy)) {
      Fail(options_.peer_name + " is busy: " + Said(frame.data) + "; try again later");
    }
  }

  Link& link_;
  const SessionIdentity& identity_;
  const SessionOptions& options_;
  const Progress& progress_;
  FrameReader reader_;
  SessionOutcome outcome_;
  bool remote_batch_ended_ = false;
};

}  // namespace

std::string PrintableText(std::string_view text, std::size_t most) {
  std::string out;
  for (const char c : text.substr(0, most)) out += c >= 0x20 && c < 0x7F ? c : '?';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SessionOutcome SendFiles(Link& link, const SessionIdentity& identity,
                         std::span<const OutboundFile> files, const SessionOptions& options,
                         const Progress& progress) {
  return Session(link, identity, options, progress).Run(files);
}

}  // namespace kelvor::delivery
