#include "terminal/terminal.h"

#include <strings.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include "console/key_strings.h"
#include "console/program_end.h"
#include "terminal/terminfo.h"

namespace kelvor::console {
namespace {

constexpr int kMinimumRows = 24;
constexpr int kMinimumColumns = 80;
constexpr int kFinalPromptPauseMilliseconds = 300;
constexpr std::string_view kTooSmallNotice =
    "The window is too small: KELVOR needs 80 columns and 24 rows.";

bool LocaleIsCp437() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  for (const char* name : {"IBM437", "CP437", "IBM-437", "437"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

}  // namespace

struct TerminalHost::Setup {
  int display_fd = 1;
  bool display_opened = false;
  KeyDecoderOptions decoder;
  TerminalCapabilities capabilities;
};

// What the terminal is and can do: where the screen goes, terminfo, the locale, the erase key.
TerminalHost::Setup TerminalHost::Probe() {
  Setup setup;
  if (isatty(STDOUT_FILENO)) {
    setup.display_fd = STDOUT_FILENO;
  } else {
    setup.display_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (setup.display_fd < 0) {
      throw TerminalUnavailable(
          "this program needs a terminal: the standard output is not one and there is no "
          "controlling terminal");
    }
    setup.display_opened = true;
  }
  if (LoadTerminfo(setup.display_fd)) {
    ReadTerminfoCapabilities(setup.capabilities);
    setup.decoder.terminal_keys = TerminfoKeys();
  } else {
    setup.capabilities.colours = 8;  // an unknown terminal: brights through bold work everywhere
    setup.capabilities.back_colour_erase = false;
  }
  const char* term = getenv("TERM");
  setup.capabilities.linux_console_cursor = term != nullptr && strncmp(term, "linux", 5) == 0;
  const bool cp437 = LocaleIsCp437();
  setup.capabilities.cp437_glyphs = cp437;
  setup.decoder.encoding = cp437 ? InputEncoding::Cp437 : InputEncoding::Utf8;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0 || tcgetattr(setup.display_fd, &modes) == 0) {
    setup.decoder.erase = modes.c_cc[VERASE];
  }
  return setup;
}

TerminalHost::TerminalHost() : TerminalHost(Probe()) {}

TerminalHost::TerminalHost(Setup setup)
    : display_fd_(setup.display_fd),
      display_opened_(setup.display_opened),
      input_is_terminal_(isatty(input_fd_) != 0),
      modes_(display_fd_),
      signals_(display_fd_, modes_.Saved()),
      decoder_(std::move(setup.decoder)),
      renderer_(setup.capabilities) {
  modes_.Enter();
  TakeWindowSize();
}

TerminalHost::~TerminalHost() {
  Restore(kEmergencyReset);
  if (display_opened_) close(display_fd_);
}

void TerminalHost::Restore(std::string_view closing_bytes) {
  if (restored_) return;
  restored_ = true;
  Write(closing_bytes);
  modes_.Restore();
}

void TerminalHost::Finish(const Screen& screen) {
  if (restored_) return;
  if (too_small_) {
    Restore(kEmergencyReset);
  } else {
    Restore(renderer_.Finish(screen));
  }
}

void TerminalHost::TakeWindowSize() {
  const WindowSize size = ReadWindowSize(display_fd_);
  too_small_ = size.rows < kMinimumRows || size.columns < kMinimumColumns;
  renderer_.SetWindowSize(size.rows, size.columns);
  renderer_.Invalidate();
  notice_shown_ = false;  // a new window shows the notice afresh, if it is still too small
}

void TerminalHost::ShowNoticeIfTooSmall() {
  if (!too_small_ || notice_shown_) return;
  Write(renderer_.Notice(std::string(kTooSmallNotice)));
  notice_shown_ = true;
}

void TerminalHost::HandleSignals() {
  const SignalEvents events = signals_.Take();
  if (events.ending_signal != 0) throw ProgramEnd{kExitSignalBase + events.ending_signal};
  if (events.continued) {
    modes_.Enter();
    renderer_.Invalidate();
    notice_shown_ = false;
  }
  if (events.window_changed) TakeWindowSize();
  pending_breaks_ += events.breaks;
}

// Reads what the terminal has sent; ends the program on hangup or end of input.
bool TerminalHost::ReadInput() {
  char buffer[4096];
  const ssize_t count = read(input_fd_, buffer, sizeof buffer);
  if (count > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // End of input, or the terminal is gone (EIO after a hangup).
  throw ProgramEnd{count == 0 && !input_is_terminal_ ? kExitFailure : kExitSignalBase + SIGHUP};
}

std::string TerminalHost::NextKey() {
  HandleSignals();
  if (pending_breaks_ > 0) {
    --pending_breaks_;
    return keys::kCtrlBreak;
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

void TerminalHost::WaitForKey(const Screen& screen) {
  Present(screen);
  ShowNoticeIfTooSmall();
  pollfd fds[2] = {{signals_.WakeFd(), POLLIN, 0}, {input_fd_, POLLIN, 0}};
  // While the window is too small the keys wait in the terminal's buffer.
  const nfds_t count = too_small_ ? 1 : 2;
  const int timeout = !too_small_ && decoder_.Waiting() ? kEscapeTimeoutMilliseconds : -1;
  const int ready = poll(fds, count, timeout);
  if (ready == 0) {
    decoder_.TimedOut();
    return;
  }
  if (ready < 0) return;  // a signal: the next poll of the keyboard handles it
  if ((fds[0].revents & POLLIN) != 0) HandleSignals();
  if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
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

void TerminalHost::Present(const Screen& screen) {
  if (too_small_) return;
  Write(renderer_.Present(screen));
}

void TerminalHost::Beep(const Screen& screen) {
  Present(screen);
  WriteStandardOutputBytes("\a");
}

bool TerminalHost::StandardOutputIsScreen() const {
  return display_fd_ == STDOUT_FILENO;
}

void TerminalHost::WriteStandardOutput(std::string_view bytes) {
  WriteStandardOutputBytes(bytes);
}

void TerminalHost::WriteStandardOutputBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed standard output takes no bell
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalHost::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(display_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (restored_) return;
      restored_ = true;  // the terminal is gone: nothing left to restore on it
      throw ProgramEnd{kExitSignalBase + SIGHUP};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace kelvor::console
