#include "delivery/binkp_session.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/display_text.h"
#include "base/month_names.h"
#include "delivery/binkp_frame.h"
#include "delivery/binkp_trace.h"
#include "delivery/delivery_error.h"
#include "ftn/wire_file_name.h"

namespace kelvor::delivery {
namespace {

constexpr std::size_t kDataChunkBytes = 8192;
constexpr std::size_t kReadBytes = 16384;
// How often the other side may ask for a file again from an offset before we give up.
constexpr int kMostResumes = 3;

// A text for a system line: no control characters.
std::string SystemLineText(std::string_view text) {
  return base::ShownText(text, ' ');
}

// RFC 822 date in UTC, as binkp's TIME line has it.
std::string TimeLine(std::time_t now) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "TIME %s, %02d %s %04d %02d:%02d:%02d +0000",
                kDays[static_cast<std::size_t>(utc.tm_wday % 7)], utc.tm_mday,
                base::kMonthAbbreviations[static_cast<std::size_t>(utc.tm_mon % 12)],
                utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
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
  if (text.size() > 18) return std::nullopt;
  return base::ParseDecimal<long long>(text);
}

// Whether an error the other side gave in answer to our password is about passwords: a node
// that knows our address wants its own (or a digest of it) instead of "-".
bool AboutPassword(std::string_view text) {
  const std::string lower = base::AsciiLower(text);
  for (const std::string_view word : {"password", "passwd", "secur", "md5", "auth"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// Where the session stands: the one state, changed only by Session::Enter.
enum class Phase {
  kAddress,     // our address sent; waiting for its
  kAcceptance,  // our password sent; waiting for it to accept the session (M_OK)
  kReceipt,     // a file sent; waiting for it to take it (M_GOT)
  kBatchEnd,    // our batch ended (M_EOB); waiting for it to end its
  kDone,
};

// What each phase waits for, and how the frames the phases share are read in it.
struct PhaseRule {
  Phase phase;
  std::string_view doing;  // the user's line's "(...)"; kReceipt adds the file's name
  // Before the session is accepted, any command but the ones the phase waits for breaks the
  // protocol, an error refuses the session, and files and batch ends have no place; once it
  // is, commands binkp has no use for here are passed over.
  bool accepted;
  std::string_view before;  // for a protocol error: "command 6 before its address"
};

constexpr std::array<PhaseRule, 5> kPhaseRules = {{
    {Phase::kAddress, "waiting for its address", false, "before its address"},
    {Phase::kAcceptance, "waiting for it to accept the session", false,
     "before accepting the session"},
    {Phase::kReceipt, "waiting for it to take ", true, ""},
    {Phase::kBatchEnd, "waiting for the end of the session", true, ""},
    {Phase::kDone, "ending the session", true, ""},
}};

// A named function, not a lambda called in the static_assert, which cppcheck cannot parse.
constexpr bool RulesInPhaseOrder() {
  for (std::size_t i = 0; i < kPhaseRules.size(); ++i) {
    if (static_cast<std::size_t>(kPhaseRules[i].phase) != i) return false;
  }
  return true;
}
static_assert(RulesInPhaseOrder());

const PhaseRule& RuleOf(Phase phase) {
  return kPhaseRules[static_cast<std::size_t>(phase)];
}

class Session {
 public:
  Session(Link& link, const SessionIdentity& identity, std::span<const OutboundFile> files,
          const SessionOptions& options, const Progress& progress)
      : link_(link),
        identity_(identity),
        files_(files),
        options_(options),
        progress_(progress),
        step_(options.times) {}

  SessionOutcome Run() {
    try {
      SendHandshake();
      Enter(Phase::kAddress);
      while (phase_ != Phase::kDone) Dispatch(NextFrame());
      TraceStep("closing the connection");
      link_.Close(step_.until());
      if (!refusal_.empty()) Fail(refusal_);
    } catch (const DeliveryError& error) {
      // The other side confirmed every file: it holds the application, however the session
      // ended after that.
      if (taken_.size() != files_.size() || !refusal_.empty()) throw;
      outcome_.unclean_end = error.what();
    }
    return outcome_;
  }

 private:
  // The one place the phase changes; each phase is a step with a deadline of its own.
  void Enter(Phase next) {
    if (next == Phase::kBatchEnd && remote_batch_ended_) next = Phase::kDone;
    phase_ = next;
    step_ = Step(options_.times);
  }

  const PhaseRule& Rule() const { return RuleOf(phase_); }

  std::string Doing() const {
    std::string doing(Rule().doing);
    if (phase_ == Phase::kReceipt) doing += files_[next_file_ - 1].name;
    return doing;
  }

  // After a refusal, that is what the user hears of, however the session ended after it.
  [[noreturn]] void Fail(const std::string& line) const {
    throw DeliveryError(refusal_.empty() ? line : refusal_, taken_);
  }

  [[noreturn]] void BrokeProtocol(const std::string& what) const {
    Fail(options_.peer_name + " broke the binkp protocol: " + what);
  }

  [[noreturn]] void LinkFailed(const LinkError& error, std::string_view doing) const {
    switch (error.kind()) {
      case LinkError::Kind::kTimedOut:
        Fail(step_.TimedOutLine(options_.peer_name, doing));
      case LinkError::Kind::kClosed:
        Fail("the connection to " + options_.peer_name + " was lost (" + std::string(doing) + ")");
      case LinkError::Kind::kFailed:
        break;
    }
    Fail("the connection to " + options_.peer_name + " failed (" + std::string(doing) +
         "): " + error.what());
  }

  void Trace(const std::string& line) const {
    if (options_.trace) options_.trace(line);
  }

  // A step is traced once, however many frames it takes.
  void TraceStep(const std::string& doing) {
    if (!options_.trace || doing == traced_step_) return;
    traced_step_ = doing;
    Trace("step: " + doing);
  }

  // Each frame of what we send, read back out of the bytes: what goes out is what is traced.
  void TraceSent(const std::string& bytes) const {
    if (!options_.trace) return;
    FrameReader sent;
    sent.Feed(bytes);
    while (const auto frame = sent.Next()) Trace("binkp out: " + DescribedFrame(*frame));
  }

  void Send(const std::string& bytes, std::string_view doing) {
    TraceStep(std::string(doing));
    TraceSent(bytes);
    try {
      link_.Send(bytes, step_.until());
    } catch (const LinkError& error) {
      LinkFailed(error, doing);
    }
  }

  // The next frame, within the step: the deadline holds however much the other side sends.
  Frame NextFrame() {
    TraceStep(Doing());
    for (;;) {
      if (step_.over()) LinkFailed(LinkError(LinkError::Kind::kTimedOut, "no answer"), Doing());
      try {
        if (auto frame = reader_.Next()) {
          Trace("binkp in: " + DescribedFrame(*frame));
          return *std::move(frame);
        }
      } catch (const FrameError& error) {
        BrokeProtocol(error.what());
      }
      std::array<char, kReadBytes> bytes{};
      try {
        reader_.Feed(std::string_view(bytes.data(), link_.Receive(bytes, step_.until())));
      } catch (const LinkError& error) {
        LinkFailed(error, Doing());
      }
    }
  }

  // Every frame goes through here: what all phases share first, then the phase's own rules.
  void Dispatch(const Frame& frame) {
    if (!frame.is_command) return;  // the data of a file it offers, which we refuse: dropped
    switch (static_cast<Command>(frame.command)) {
      case Command::kNul:
        return NoteSystemLine(frame.data);
      case Command::kBsy:
        Fail(options_.peer_name + " is busy: " + Said(frame.data) + "; try again later");
      case Command::kErr:
        Fail(ErrorLine(frame.data));
      default:
        break;
    }
    if (Rule().accepted) {
      if (frame.Is(Command::kFile)) return RefuseOffer(frame.data);
      if (frame.Is(Command::kEob)) {
        remote_batch_ended_ = true;
        if (phase_ == Phase::kBatchEnd) Enter(Phase::kDone);
        return;
      }
    }
    switch (phase_) {
      case Phase::kAddress:
        if (frame.Is(Command::kAdr)) return OnAddress(frame.data);
        break;
      case Phase::kAcceptance:
        if (frame.Is(Command::kOk)) return SendNextFile();
        break;
      case Phase::kReceipt:
        return OnAnswerAboutFile(frame);
      case Phase::kBatchEnd:
      case Phase::kDone:
        return;
    }
    BrokeProtocol("command " + std::to_string(frame.command) + " " + std::string(Rule().before));
  }

  // M_ERR: a refusal of the session before it is accepted, an end of it after.
  std::string ErrorLine(std::string_view text) const {
    if (phase_ == Phase::kAcceptance && AboutPassword(text)) {
      return outcome_.remote_address + " wants a password for " +
             ftn::FormatFtnAddress(identity_.address) + " (" + Said(text) +
             "); this program sends without one: ask the coordinator, or send the packet "
             "with a mailer of your own (--packet)";
    }
    return options_.peer_name +
           (Rule().accepted ? " ended the session: " : " refused the session: ") + Said(text);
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
    bytes += CommandFrame(Command::kAdr, ftn::FormatFtnAddress(identity_.address));
    Send(bytes, "sending our address");
  }

  std::string Said(std::string_view text) const {
    const std::string printable = PrintableText(text);
    return printable.empty() ? "it gave no reason" : "\"" + printable + "\"";
  }

  void NoteSystemLine(std::string_view text) {
    if (text.starts_with("SYS ")) outcome_.remote_system = PrintableText(text.substr(4));
    if (text.starts_with("ZYZ ")) outcome_.remote_sysop = PrintableText(text.substr(4));
  }

  void OnAddress(std::string_view list) {
    const std::string wanted = ftn::FormatFtnAddress(options_.expected_address);
    for (std::string_view word : Words(list)) {
      const std::string_view address = word.substr(0, word.find('@'));
      if (ftn::ParseFtnAddress(address) == options_.expected_address) {
        outcome_.remote_address = wanted;
        std::string line = "connected to " + wanted;
        if (!outcome_.remote_system.empty()) line += ", " + outcome_.remote_system;
        if (!outcome_.remote_sysop.empty()) line += " (sysop " + outcome_.remote_sysop + ")";
        progress_(line);
        Enter(Phase::kAcceptance);
        Send(CommandFrame(Command::kPwd, "-"), "sending the password");
        return;
      }
    }
    const std::string presented = PrintableText(list);
    Fail(options_.peer_name + " is not " + wanted + ": it presents " +
         (presented.empty() ? "no address" : presented));
  }

  // The next file, or our end of the batch once every file is sent.
  void SendNextFile() {
    if (next_file_ == files_.size()) return EndOurBatch();
    const OutboundFile& file = files_[next_file_++];
    progress_("sending " + file.name + " (" + std::to_string(file.bytes.size()) + " bytes)");
    resumes_ = 0;
    Enter(Phase::kReceipt);
    SendFrom(file, 0);
    // The wait for its receipt is a step of its own, after the sending.
    Enter(Phase::kReceipt);
  }

  void EndOurBatch() {
    Enter(Phase::kBatchEnd);
    Send(CommandFrame(Command::kEob, ""), "ending the session");
  }

  void OnAnswerAboutFile(const Frame& frame) {
    const OutboundFile& file = files_[next_file_ - 1];
    const std::vector<std::string_view> words = Words(frame.data);
    if (words.empty() || ftn::DecodedWireFileName(words[0]) != file.name) return;
    if (frame.Is(Command::kGot)) {
      if (words.size() < 2 || Number(words[1]) != static_cast<long long>(file.bytes.size())) {
        Fail(outcome_.remote_address + " took " + file.name +
             " with another size: " + Said(frame.data));
      }
      taken_.push_back(file.name);
      progress_("received by " + outcome_.remote_address);
      return SendNextFile();
    }
    if (frame.Is(Command::kSkip)) {
      // It keeps the file for later: nothing more is offered, and the session ends as binkp
      // ends one, so the other side logs no failed session.
      refusal_ = outcome_.remote_address + " refused " + file.name +
                 " (M_SKIP): it will not take it now" +
                 (taken_.empty() ? "; nothing was delivered" : "");
      return EndOurBatch();
    }
    if (frame.Is(Command::kGet)) {
      const auto offset = words.size() >= 4 ? Number(words[3]) : std::nullopt;
      if (!offset || *offset > static_cast<long long>(file.bytes.size()) ||
          ++resumes_ > kMostResumes) {
        Fail(outcome_.remote_address + " asked for " + file.name +
             " in a way this program cannot serve: " + Said(frame.data));
      }
      SendFrom(file, static_cast<std::size_t>(*offset));
    }
  }

  void SendFrom(const OutboundFile& file, std::size_t offset) {
    std::string bytes = CommandFrame(
        Command::kFile, ftn::WireFileName(file.name) + " " + std::to_string(file.bytes.size()) +
                            " " + std::to_string(file.modified) + " " + std::to_string(offset));
    for (std::size_t at = offset; at < file.bytes.size(); at += kDataChunkBytes) {
      bytes += DataFrame(std::string_view(file.bytes).substr(at, kDataChunkBytes));
    }
    Send(bytes, "sending " + file.name);
  }

  // What the other side offers is refused (M_SKIP: it may offer it again another time).
  void RefuseOffer(std::string_view argument) {
    const std::vector<std::string_view> words = Words(argument);
    std::string refusal;
    for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
      refusal += (i == 0 ? "" : " ") + std::string(words[i]);
    }
    Send(CommandFrame(Command::kSkip, refusal), "refusing a file it offered");
  }

  Link& link_;
  const SessionIdentity& identity_;
  std::span<const OutboundFile> files_;
  const SessionOptions& options_;
  const Progress& progress_;
  FrameReader reader_;
  SessionOutcome outcome_;
  Phase phase_ = Phase::kAddress;
  Step step_;
  std::size_t next_file_ = 0;  // the files before it are sent
  int resumes_ = 0;            // of the file under way
  std::vector<std::string> taken_;
  std::string refusal_;  // a file it refused, as the user's line says it
  bool remote_batch_ended_ = false;
  std::string traced_step_;  // the last step the trace told
};

}  // namespace

std::string PrintableText(std::string_view text, std::size_t most) {
  std::string out = base::ShownText(text.substr(0, most), '?', base::ShownBytes::kPrintableAscii);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SessionOutcome SendFiles(Link& link, const SessionIdentity& identity,
                         std::span<const OutboundFile> files, const SessionOptions& options,
                         const Progress& progress) {
  return Session(link, identity, files, options, progress).Run();
}

}  // namespace kelvor::delivery
