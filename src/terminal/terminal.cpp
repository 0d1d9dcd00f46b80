#include "terminal/terminal.h"

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/key_strings.h"
#include "console/program_end.h"
#include "terminal/caught_up.h"
#include "terminal/charset_probe.h"
#include "terminal/colour_form.h"
#include "terminal/terminfo.h"
#include "terminal/too_small_notice.h"

namespace kelvor::terminal {
namespace {

constexpr int kMinimumRows = 24;
constexpr int kMinimumColumns = 80;
constexpr int kFinalPromptPauseMilliseconds = 300;
// A resize comes as a burst of SIGWINCH while a window is dragged: the repaint waits until
// none has come for this long, and no longer than kResizeSettleLimit in all.
constexpr int kResizeSettleMilliseconds = 50;
constexpr std::chrono::milliseconds kResizeSettleLimit{1000};
// A blocking descriptor (one not of our own) is written in pieces this small once poll(2)
// says it takes bytes, so that no write blocks for long.
constexpr std::size_t kBlockingWriteChunk = 256;
constexpr char kCtrlCByte = '\x03';
// How long after the charset question timed out its answer is still looked for.
constexpr std::chrono::seconds kLateAnswerWindow{10};
// Keys typed while the charset question waits are kept up to this many bytes; the rest are
// dropped as typed too early (a paste, a flood), so the wait holds a few KiB whatever comes.
constexpr std::size_t kKeysKeptWhileAsking = 4096;
// The end of what came is kept beside them: the start of an answer the next read completes.
constexpr std::size_t kAnswerTailKept = 16;
constexpr std::size_t kInputReadSize = 4096;
// How long a write may still wait once the session's end has come: the end's own notice
// and the last of a screen.
constexpr std::chrono::seconds kLastWriteGrace{10};
// Reads of what was typed under the notice, at most, when the window grows: a bound for a
// key held down.
constexpr int kMostReadsDropped = 64;

// shellinabox names itself in every session it starts, whatever TERM it sets.
bool UnderShellinabox() {
  return getenv("SHELLINABOX_URL") != nullptr;
}

bool LocaleIsCp437() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  for (const char* name : {"IBM437", "CP437", "IBM-437", "437"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

// How typed characters are read: as the glyphs go out, or, from a BBS, as they come.
InputEncoding KeyEncoding(bool cp437_glyphs, bool bbs_door) {
  if (bbs_door) return InputEncoding::kUtf8OrCp437;
  return cp437_glyphs ? InputEncoding::kCp437 : InputEncoding::kUtf8;
}

// A description of the terminal of the program's own, opened non-blocking: O_NONBLOCK on it
// is ours alone, where on the standard streams' description it would be the shell's too.
// With same_as, only one of the terminal on that descriptor.
base::UniqueFd OpenOwnDescription(const char* path, int same_as) {
  base::UniqueFd fd(open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid() || same_as < 0) return fd;
  struct stat own {};
  struct stat other {};
  if (fstat(fd.get(), &own) != 0 || fstat(same_as, &other) != 0 || own.st_rdev != other.st_rdev) {
    return {};
  }
  return fd;
}

bool Readable(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

// Where the screen goes: the display's descriptor (its modes and size) and the one the bytes
// are written to, a description of the program's own where one can be opened (owned by the
// descriptor returned).
base::UniqueFd OpenDisplay(int& display_fd, int& output_fd) {
  if (isatty(STDOUT_FILENO)) {
    display_fd = STDOUT_FILENO;
    const char* name = ttyname(STDOUT_FILENO);
    base::UniqueFd own;
    if (name != nullptr) own = OpenOwnDescription(name, STDOUT_FILENO);
    if (!own.valid()) own = OpenOwnDescription("/dev/tty", STDOUT_FILENO);
    if (own.valid()) output_fd = own.get();
    return own;
  }
  base::UniqueFd own = OpenOwnDescription("/dev/tty", -1);
  if (!own.valid()) {
    throw TerminalUnavailable(
        "this program needs a terminal: the standard output is not one and there is no "
        "controlling terminal");
  }
  display_fd = output_fd = own.get();
  return own;
}

// No keys on the standard input: they come from the terminal the screen is on.
int KeysFromTheScreensTerminal(int output_fd) {
  if (output_fd != STDOUT_FILENO) return output_fd;
  if (Readable(STDOUT_FILENO)) return STDOUT_FILENO;
  throw TerminalUnavailable(
      "this program needs a terminal to read keys from: the standard input is closed and "
      "the terminal cannot be opened");
}

// What the terminal's entry says it can do and which keys it sends; refuses one the renderer
// cannot draw on.
void ReadTerminal(int display_fd, const TerminalSettings& settings,
                  TerminalCapabilities& capabilities,
                  std::vector<std::pair<std::string, std::string>>& terminal_keys) {
  const char* term = getenv("TERM");
  const bool known = !settings.bbs_door && LoadTerminfo(display_fd);
  if (known && !TerminfoCanPlaceCursor() && !settings.ansi_fallback) {
    throw TerminalUnavailable(std::string("this terminal (TERM=") + (term ? term : "") +
                              ") cannot move its cursor, which this program needs");
  }
  // A known entry that moves its cursor some other way is refused, fallback or not.
  if (known && TerminfoCanPlaceCursor() && !TerminfoSpeaksAnsi()) {
    throw TerminalUnavailable(std::string("this terminal (TERM=") + (term ? term : "") +
                              ") does not read the ANSI sequences this program draws with");
  }
  ColourFacts colours{.term = term != nullptr ? term : "",
                      .declares_24_bit = ColourTermDeclares24Bit(getenv("COLORTERM")),
                      .shellinabox = UnderShellinabox(),
                      .keep_palette = settings.keep_palette};
  if (known && TerminfoCanPlaceCursor()) {
    ReadTerminfoCapabilities(capabilities);
    ReadTerminfoColours(colours);
    terminal_keys = TerminfoKeys();
  } else {
    // An unknown terminal, or a caller's that says it cannot do what it does (ANSI): the
    // renderer's own sequences, the decoder's built-in keys, 8 colours.
    capabilities.back_colour_erase = false;
    capabilities.erase_characters = false;
  }
  // A door's terminal is the BBS caller's, unknown here: plain ANSI, bright through bold.
  capabilities.colour_form =
      settings.bbs_door ? ColourForm::kBoldBrights : ChooseColourForm(colours);
  capabilities.linux_console_cursor =
      !settings.bbs_door && term != nullptr && strncmp(term, "linux", 5) == 0;
  capabilities.line_feed_moves_down = !settings.bbs_door;
  capabilities.cursor_shapes = !UnderShellinabox();
}

// The timeout of one wait for the terminal to take bytes: none when waiting without a
// deadline, 0 when not waiting, what is left until the deadline else; nullopt once it is over.
std::optional<int> WriteWaitTimeout(
    bool wait, const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  if (!wait) return 0;
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::nullopt;
  return static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

// The milliseconds until a time point, for poll(2): at least 0, at most INT_MAX.
int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// What came while the charset question waits, the answer not yet among it: the first keys up to
// kKeysKeptWhileAsking and the last few bytes, which may begin the answer.
void KeepKeysTypedWhileAsking(std::string& received) {
  if (received.size() <= kKeysKeptWhileAsking + kAnswerTailKept) return;
  received.erase(kKeysKeptWhileAsking, received.size() - kKeysKeptWhileAsking - kAnswerTailKept);
}

}  // namespace

struct TerminalHost::Setup {
  int display_fd = STDOUT_FILENO;
  int output_fd = STDOUT_FILENO;
  int input_fd = STDIN_FILENO;
  base::UniqueFd own_description;
  KeyDecoderOptions decoder;
  TerminalCapabilities capabilities;
  std::optional<std::chrono::milliseconds> detect_charset_within;
  std::optional<std::chrono::milliseconds> stall_limit;
  bool confirm_end = false;
  std::string program;
  std::optional<std::chrono::steady_clock::time_point> session_end;
  bool bbs_door = false;
};

// What the terminal is and can do: where the screen and the keys go, terminfo, the locale,
// the erase key.
TerminalHost::Setup TerminalHost::Probe(const StandardStreams& streams,
                                        const TerminalSettings& settings) {
  Setup setup;
  setup.own_description = OpenDisplay(setup.display_fd, setup.output_fd);
  if (streams.input_closed || !Readable(STDIN_FILENO)) {
    setup.input_fd = KeysFromTheScreensTerminal(setup.output_fd);
  }
  ReadTerminal(setup.display_fd, settings, setup.capabilities, setup.decoder.terminal_keys);
  bool cp437 = false;
  switch (settings.charset) {
    case Charset::kFromLocale:
      cp437 = LocaleIsCp437();
      break;
    case Charset::kCp437:
      cp437 = true;
      break;
    case Charset::kDetect:
      // shellinabox never answers the cursor position request, and its terminal takes UTF-8:
      // asking would only hold the first screen for the whole wait.
      if (!UnderShellinabox()) setup.detect_charset_within = settings.charset_answer_limit;
      break;
    case Charset::kUtf8:
      break;
  }
  setup.stall_limit = settings.stall_limit;
  setup.confirm_end = settings.confirm_end;
  setup.program = settings.program;
  setup.session_end = settings.session_end;
  setup.bbs_door = settings.bbs_door;
  setup.capabilities.cp437_glyphs = cp437;
  setup.decoder.encoding = KeyEncoding(cp437, settings.bbs_door);
  termios modes{};
  if (tcgetattr(setup.input_fd, &modes) == 0 || tcgetattr(setup.display_fd, &modes) == 0) {
    setup.decoder.erase = modes.c_cc[VERASE];
  }
  return setup;
}

TerminalHost::TerminalHost(StandardStreams streams, const TerminalSettings& settings)
    : TerminalHost(Probe(streams, settings)) {}

TerminalHost::TerminalHost(Setup setup)
    : own_description_(std::move(setup.own_description)),
      display_fd_(setup.display_fd),
      output_fd_(setup.output_fd),
      input_fd_(setup.input_fd),
      input_is_terminal_(isatty(input_fd_) != 0),
      modes_(display_fd_),
      signals_(output_fd_, modes_.Saved(), setup.capabilities.linux_console_cursor),
      stall_limit_(setup.stall_limit),
      confirm_end_(setup.confirm_end),
      session_end_(setup.session_end),
      program_(std::move(setup.program)),
      bbs_door_(setup.bbs_door),
      decoder_(std::move(setup.decoder)),
      renderer_(setup.capabilities) {
  modes_.Enter();
  TakeWindowSize();
  // shellinabox answers no question: the end lingers for it instead of awaiting an answer.
  question_unanswered_ = UnderShellinabox();
  if (setup.detect_charset_within) {
    try {
      DetectCharset(*setup.detect_charset_within);
    } catch (...) {
      Restore(renderer_.Reset() + "\r\n");  // no destructor runs for a host not made
      throw;
    }
  }
}

void TerminalHost::DetectCharset(std::chrono::milliseconds limit) {
  Write(CharsetQuestion());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string received;
  std::optional<Charset> charset;
  for (;;) {
    if (const auto column = TakeCursorColumnAnswer(received)) {
      charset = CharsetOfColumn(*column);
      break;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{signals_.WakeFd(), POLLIN, 0}, {input_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((fds[0].revents & POLLIN) != 0) HandleSignals();
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[kInputReadSize];
    const ssize_t count = read(input_fd_, buffer, sizeof buffer);
    if (count > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
      KeepKeysTypedWhileAsking(received);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      hung_up_ = true;
      throw console::ProgramEnd{console::kExitSignalBase + SIGHUP};
    }
  }
  // Keys typed while the answer was awaited are the caller's first keys.
  if (!received.empty()) last_input_ = std::chrono::steady_clock::now();
  if (received.size() > kKeysKeptWhileAsking) received.resize(kKeysKeptWhileAsking);
  decoder_.Feed(received);
  // No answer in time: UTF-8 until one comes late (a slow link), for a little while.
  if (!charset) {
    late_answer_until_ = std::chrono::steady_clock::now() + kLateAnswerWindow;
    question_unanswered_ = true;
  }
  TakeCharset(charset.value_or(Charset::kUtf8));
}

void TerminalHost::TakeCharset(Charset charset) {
  const bool cp437 = charset == Charset::kCp437;
  renderer_.SetCp437Glyphs(cp437);
  decoder_.SetEncoding(KeyEncoding(cp437, bbs_door_));
}

// An answer to the charset question that came after its time is no key: it is taken out, and
// the glyphs follow it from then on (a repaint).
void TerminalHost::TakeLateAnswer(std::string& bytes) {
  if (!late_answer_until_) return;
  if (std::chrono::steady_clock::now() > *late_answer_until_) {
    late_answer_until_.reset();
    return;
  }
  const auto column = TakeCursorColumnAnswer(bytes);
  if (!column) return;
  late_answer_until_.reset();
  question_unanswered_ = false;
  if (const auto charset = CharsetOfColumn(*column)) {
    TakeCharset(*charset);
    renderer_.Invalidate();
  }
}

TerminalHost::~TerminalHost() {
  Restore(renderer_.Reset() + "\r\n");
}

// Bytes go out without ever blocking in write(2): when the terminal takes no more, the wait is
// in poll(2) together with the wake-up pipe, so an ending signal ends it at once. Without
// wait, what the terminal does not take at once is dropped.
TerminalHost::Sent TerminalHost::Send(int fd, std::string_view bytes, bool wait) {
  const Deadline deadline = WriteDeadline();
  const bool may_block = MayBlock(fd);
  while (!bytes.empty()) {
    if (may_block) {
      if (const Sent ready = AwaitWritable(fd, wait, deadline); ready != Sent::kAll) return ready;
    }
    const std::size_t size = may_block ? std::min(bytes.size(), kBlockingWriteChunk) : bytes.size();
    const ssize_t written = write(fd, bytes.data(), size);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const Sent ready = AwaitWritable(fd, wait, deadline); ready != Sent::kAll) return ready;
    } else {
      return Sent::kHungUp;  // EIO, ENXIO, EPIPE: the terminal or the reader is gone
    }
  }
  return Sent::kAll;
}

// The description the host opened itself never blocks, and no other process shares it: its
// flags are known. A shared one (the standard output) is asked each time, as another process
// on the terminal may change them.
bool TerminalHost::MayBlock(int fd) const {
  if (own_description_.valid() && fd == own_description_.get()) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

TerminalHost::Deadline TerminalHost::WriteDeadline() const {
  const auto now = std::chrono::steady_clock::now();
  Deadline deadline;
  if (stall_limit_) deadline = now + *stall_limit_;
  if (session_end_) {
    const auto last = std::max(*session_end_, now) + kLastWriteGrace;
    deadline = deadline ? std::min(*deadline, last) : last;
  }
  return deadline;
}

TerminalHost::Sent TerminalHost::AwaitWritable(int fd, bool wait, Deadline deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {signals_.WakeFd(), POLLIN, 0}};
    const std::optional<int> timeout = WriteWaitTimeout(wait, deadline);
    // The bytes not taken by the deadline: the terminal is as good as gone.
    if (!timeout) return Sent::kStalled;
    const int ready = poll(fds, 2, *timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && wait) continue;  // the deadline, checked above
    if (ready <= 0) return Sent::kDropped;
    if ((fds[1].revents & POLLIN) != 0) {
      TakeSignals();
      if (ending_signal_ != 0) return Sent::kEnding;
    }
    if ((fds[0].revents & POLLOUT) != 0) return Sent::kAll;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Sent::kHungUp;
  }
}

// Every way out comes here: the closing bytes, then the modes, whatever the terminal does.
// After an ending signal nothing waits: bytes the terminal does not take at once are dropped.
void TerminalHost::Restore(std::string_view closing_bytes) {
  if (restored_) return;
  restored_ = true;
  if (!hung_up_ && Send(output_fd_, closing_bytes, ending_signal_ == 0) == Sent::kAll &&
      confirm_end_ && ending_signal_ == 0) {
    AwaitCaughtUp();
  }
  modes_.Restore();
  if (!closing_message_.empty()) Send(STDERR_FILENO, closing_message_, false);
}

// A terminal that left the charset question unanswered may answer none: it gets the short
// linger, and the late answer to that question counts first.
void TerminalHost::AwaitCaughtUp() {
  terminal::AwaitCaughtUp({.input_fd = input_fd_,
                           .output_fd = output_fd_,
                           .answers = question_unanswered_ ? 2 : 1,
                           .limit = question_unanswered_ ? kCaughtUpLinger : kCaughtUpLimit,
                           .wake_fd = signals_.WakeFd(),
                           .ending = [this] {
                             TakeSignals();
                             return ending_signal_ != 0;
                           }});
}

void TerminalHost::Finish(const screen::Screen& screen) {
  if (restored_) return;
  Restore(too_small_ ? renderer_.Reset() + "\r\n" : renderer_.Finish(screen));
}

// A resize that leaves the size as it was sends nothing; a burst of them gives one repaint,
// also when it ends at the size it started from, as the terminal may have lost what it showed
// on the way. The next signal of a burst interrupts the wait (EINTR) or wakes it through the
// pipe: either way the burst goes on. Only a quiet wait ends it: a wake-up that brings no
// resize (a byte a signal left in the pipe after its change was already taken) is waited past.
void TerminalHost::SettleWindowSize() {
  if (bbs_door_) {
    window_changed_ = false;  // the size is the one at the start
    return;
  }
  bool resized_on_the_way = false;
  const auto deadline = std::chrono::steady_clock::now() + kResizeSettleLimit;
  bool settling = window_changed_;
  while (settling) {
    if (window_changed_) {
      window_changed_ = false;
      resized_on_the_way = resized_on_the_way || window_ != ReadWindowSize(display_fd_);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wake{signals_.WakeFd(), POLLIN, 0};
    const int ready = poll(
        &wake, 1, static_cast<int>(std::min<long long>(kResizeSettleMilliseconds, left.count())));
    settling = ready > 0 || (ready < 0 && errno == EINTR);
    if (settling) HandleSignals();
  }
  window_changed_ = false;
  TakeWindowSize(resized_on_the_way);
}

void TerminalHost::TakeWindowSize(bool resized_on_the_way) {
  const WindowSize size = ReadWindowSize(display_fd_);
  if (window_ == size && !resized_on_the_way) return;
  window_ = size;
  const bool too_small = size.rows < kMinimumRows || size.columns < kMinimumColumns;
  if (too_small_ && !too_small) DropKeysTypedUnderTheNotice();
  too_small_ = too_small;
  renderer_.SetWindowSize(size.rows, size.columns);
  renderer_.Invalidate();
  notice_shown_ = false;  // a new window shows the notice afresh, if it is still too small
}

// What the terminal sent before the program saw the window grow was typed with the notice up
// (or before the screen came back): it goes the way of every key under the notice, Ctrl-C
// still ending the program.
void TerminalHost::DropKeysTypedUnderTheNotice() {
  for (int read = 0; read < kMostReadsDropped; ++read) {
    pollfd input{input_fd_, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0 || !ReadInput()) return;
  }
}

void TerminalHost::ShowNoticeIfTooSmall() {
  if (!too_small_ || notice_shown_) return;
  Write(renderer_.Notice(TooSmallNotice(window_->rows, window_->columns)));
  notice_shown_ = true;
}

// Notes what came in by signal. Raw mode goes back at once after a stop, before any more
// bytes go out.
void TerminalHost::TakeSignals() {
  const SignalEvents events = signals_.Take();
  if (events.ending_signal != 0) ending_signal_ = events.ending_signal;
  if (events.continued && !restored_) {
    modes_.Enter();
    renderer_.Invalidate();
    notice_shown_ = false;
  }
  window_changed_ = window_changed_ || events.window_changed;
  pending_breaks_ += events.breaks;
}

void TerminalHost::HandleSignals() {
  TakeSignals();
  if (ending_signal_ != 0) throw console::ProgramEnd{console::kExitSignalBase + ending_signal_};
}

// Reads what the terminal has sent; ends the program on hangup or end of input, and on Ctrl-C
// while the window is too small. What else is typed under the notice does nothing: the screen
// it would act on is not shown.
bool TerminalHost::ReadInput() {
  char buffer[kInputReadSize];
  const ssize_t count = read(input_fd_, buffer, sizeof buffer);
  if (count > 0) {
    last_input_ = std::chrono::steady_clock::now();
    std::string late(buffer, static_cast<std::size_t>(count));
    TakeLateAnswer(late);
    const std::string_view bytes = late;
    if (too_small_) {
      if (bytes.find(kCtrlCByte) != std::string_view::npos) {
        throw console::ProgramEnd{console::kExitSignalBase + SIGINT};
      }
      return true;
    }
    decoder_.Feed(bytes);
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count == 0 && !input_is_terminal_) {
    closing_message_ = program_ + ": end of input\n";
    throw console::ProgramEnd{console::kExitFailure};
  }
  // The terminal is gone (EIO after a hangup).
  hung_up_ = true;
  throw console::ProgramEnd{console::kExitSignalBase + SIGHUP};
}

std::string TerminalHost::NextKey() {
  HandleSignals();
  if (pending_breaks_ > 0) {
    --pending_breaks_;
    return console::keys::kCtrlBreak;
  }
  if (too_small_) return {};
  std::string key = decoder_.Next();
  if (!key.empty()) return key;
  pollfd input{input_fd_, POLLIN, 0};
  if (poll(&input, 1, 0) > 0) {
    if ((input.revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    key = decoder_.Next();
  }
  return key;
}

console::KeyWait TerminalHost::WaitForKey(const screen::Screen& screen,
                                          const console::KeyWaitBounds& bounds) {
  SettleWindowSize();
  Present(screen);
  ShowNoticeIfTooSmall();
  pollfd fds[2] = {{signals_.WakeFd(), POLLIN, 0}, {input_fd_, POLLIN, 0}};
  // A lone Esc typed before the notice came up is Esc once its time has run out, under the
  // notice as anywhere: it must not wait to become an Alt key with what comes after.
  const bool escape_wait = decoder_.Waiting();
  int timeout = escape_wait ? kEscapeTimeoutMilliseconds : -1;
  // The bounds are the timeout of this same wait: no timer, no extra wake-up. The session's
  // end comes first: keys (a NUL, an F1) keep a session from its idle end, never past it.
  const auto bound_by = [&timeout](std::chrono::steady_clock::time_point when) {
    const int left = MillisecondsUntil(when);
    timeout = timeout < 0 ? left : std::min(timeout, left);
    return left > 0;
  };
  if (bounds.session_end && !bound_by(*bounds.session_end)) return console::KeyWait::kSessionOver;
  if (bounds.idle_limit && !bound_by(last_input_ + *bounds.idle_limit)) {
    return console::KeyWait::kIdle;
  }
  const int ready = poll(fds, 2, timeout);
  if (ready == 0) {
    if (escape_wait) {
      decoder_.TimedOut();
      return console::KeyWait::kKeyMayBeWaiting;
    }
    if (bounds.session_end && std::chrono::steady_clock::now() >= *bounds.session_end) {
      return console::KeyWait::kSessionOver;
    }
    return console::KeyWait::kIdle;
  }
  if (ready < 0) return console::KeyWait::kKeyMayBeWaiting;  // a signal: the next poll handles it
  if ((fds[0].revents & POLLIN) != 0) HandleSignals();
  if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
  return console::KeyWait::kKeyMayBeWaiting;
}

void TerminalHost::PauseBriefly() {
  // Waits on the wake-up pipe only, so a terminating signal still ends the pause at once.
  pollfd wake{signals_.WakeFd(), POLLIN, 0};
  if (poll(&wake, 1, kFinalPromptPauseMilliseconds) > 0) HandleSignals();
}

void TerminalHost::DiscardTypedKeys() {
  if (input_is_terminal_) tcflush(input_fd_, TCIFLUSH);
  decoder_.TimedOut();
  while (!decoder_.Next().empty()) {
  }
  pending_breaks_ = 0;
}

void TerminalHost::Present(const screen::Screen& screen) {
  if (too_small_) return;
  Write(renderer_.Present(screen));
  if (renderer_.CursorShapeSet()) signals_.NoteCursorShapeSet();
}

void TerminalHost::Beep(const screen::Screen& screen) {
  Present(screen);
  WriteStandardOutputBytes("\a");
}

bool TerminalHost::StandardOutputIsScreen() const {
  return display_fd_ == STDOUT_FILENO;
}

void TerminalHost::WriteStandardOutput(std::string_view bytes) {
  WriteStandardOutputBytes(bytes);
}

// A closed standard output (a pipe whose reader has gone) takes no bell: it is lost. One that
// takes nothing by the write's deadline is as gone as a stalled screen: a caller who never
// reads and keeps sending keys that beep is dropped as any other.
void TerminalHost::WriteStandardOutputBytes(std::string_view bytes) {
  switch (Send(STDOUT_FILENO, bytes, true)) {
    case Sent::kAll:
    case Sent::kDropped:
    case Sent::kHungUp:
      return;
    case Sent::kEnding:
      throw console::ProgramEnd{console::kExitSignalBase + ending_signal_};
    case Sent::kStalled:
      if (StandardOutputIsScreen()) hung_up_ = true;
      throw console::ProgramEnd{console::kExitSignalBase + SIGHUP};
  }
}

void TerminalHost::Write(std::string_view bytes) {
  if (hung_up_) throw console::ProgramEnd{console::kExitSignalBase + SIGHUP};
  switch (Send(output_fd_, bytes, true)) {
    case Sent::kAll:
    case Sent::kDropped:
      return;
    case Sent::kEnding:
      throw console::ProgramEnd{console::kExitSignalBase + ending_signal_};
    case Sent::kHungUp:
    case Sent::kStalled:
      hung_up_ = true;
      throw console::ProgramEnd{console::kExitSignalBase + SIGHUP};
  }
}

}  // namespace kelvor::terminal
