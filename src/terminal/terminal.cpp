#include "terminal/terminal.h"

#include <strings.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <term.h>  // after the system headers: it defines macros with common names

#include "console/key_strings.h"
#include "console/program_end.h"
#include "terminal/terminfo_keys.h"

namespace kelvor::console {
namespace {

constexpr int kMinimumRows = 24;
constexpr int kMinimumColumns = 80;
constexpr int kFinalPromptPauseMilliseconds = 300;
constexpr std::string_view kTooSmallNotice =
    "The window is too small: KELVOR needs 80 columns and 24 rows.";

// What the signal handlers need. Signal handlers can reach nothing else, so this is the
// one piece of process-wide state: the terminal's modes to put back, and the pipe that
// wakes the key wait.
struct SignalState {
  int wake_write_fd = -1;
  int wake_read_fd = -1;
  int display_fd = -1;
  bool has_saved_modes = false;
  termios saved_modes{};
  volatile sig_atomic_t window_changed = 0;
  volatile sig_atomic_t breaks = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t ending_signal = 0;
};
SignalState g_signals;

constexpr int kQueuedSignals[] = {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_crash_actions[sizeof(kCrashSignals) / sizeof(int)];

// Attributes reset, cursor visible, on a fresh line: safe to write from a signal handler.
constexpr char kEmergencyReset[] = "\x1b[0m\x1b[?25h\r\n";

void OnQueuedSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH:
      g_signals.window_changed = 1;
      break;
    case SIGINT:
      g_signals.breaks = g_signals.breaks + 1;
      break;
    case SIGCONT:
      g_signals.continued = 1;
      break;
    default:
      g_signals.ending_signal = signal_number;
      break;
  }
  if (g_signals.wake_write_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const auto written = write(g_signals.wake_write_fd, &byte, 1);
  }
  errno = saved_errno;
}

// A crash of the program's own code: give the terminal back, then let the signal do what it
// would have done (a sanitizer's report, a core dump).
void OnCrashSignal(int signal_number) {
  if (g_signals.display_fd >= 0) {
    [[maybe_unused]] const auto written =
        write(g_signals.display_fd, kEmergencyReset, sizeof kEmergencyReset - 1);
    if (g_signals.has_saved_modes) tcsetattr(g_signals.display_fd, TCSANOW, &g_signals.saved_modes);
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      sigaction(signal_number, &g_previous_crash_actions[i], nullptr);
  }
  raise(signal_number);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnQueuedSignal;
  action.sa_flags = SA_RESTART;
  for (int signal_number : kQueuedSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = OnCrashSignal;
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &action, &g_previous_crash_actions[i]);
  }
}

void RemoveSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signal_number : kQueuedSignals) sigaction(signal_number, &action, nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &g_previous_crash_actions[i], nullptr);
  }
}

bool LocaleIsCp437() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  for (const char* name : {"IBM437", "CP437", "IBM-437", "437"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

// tigetstr gives (char*)-1 for a name that is no string capability, null for one not set.
bool HasTerminfoString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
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
  int terminfo_error = 0;
  if (setupterm(nullptr, setup.display_fd, &terminfo_error) == 0) {
    const int colours = tigetnum(const_cast<char*>("colors"));
    setup.capabilities.colours = colours > 0 ? colours : 8;
    setup.capabilities.back_colour_erase = tigetflag(const_cast<char*>("bce")) > 0;
    setup.capabilities.repeat_glyph = HasTerminfoString("rep");
    setup.capabilities.erase_characters = HasTerminfoString("ech");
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
      decoder_(std::move(setup.decoder)),
      renderer_(setup.capabilities) {
  input_is_terminal_ = isatty(input_fd_) != 0;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw TerminalUnavailable(std::strerror(errno));
  g_signals.wake_read_fd = wake[0];
  g_signals.wake_write_fd = wake[1];
  g_signals.display_fd = display_fd_;
  if (tcgetattr(display_fd_, &saved_modes_) != 0) {
    throw TerminalUnavailable(std::string("cannot read the terminal's modes: ") +
                              std::strerror(errno));
  }
  g_signals.saved_modes = saved_modes_;
  g_signals.has_saved_modes = true;
  InstallSignalHandlers();
  EnterRawMode();
  ReadWindowSize();
}

TerminalHost::~TerminalHost() {
  Restore(kEmergencyReset);
  RemoveSignalHandlers();
  close(g_signals.wake_read_fd);
  close(g_signals.wake_write_fd);
  g_signals = SignalState{};
  if (display_opened_) close(display_fd_);
}

void TerminalHost::EnterRawMode() {
  termios raw = saved_modes_;
  // Every key arrives as its bytes: no echo, no line editing, Ctrl-C and Ctrl-Z as bytes,
  // no CR/LF translation either way.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(display_fd_, TCSANOW, &raw);
}

void TerminalHost::Restore(std::string_view closing_bytes) {
  if (restored_) return;
  restored_ = true;
  Write(closing_bytes);
  tcsetattr(display_fd_, TCSADRAIN, &saved_modes_);
}

void TerminalHost::Finish(const Screen& screen) {
  if (restored_) return;
  if (too_small_) {
    Restore(kEmergencyReset);
  } else {
    Restore(renderer_.Finish(screen));
  }
}

void TerminalHost::ReadWindowSize() {
  winsize size{};
  if (ioctl(display_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = 25;  // a terminal that does not say: take it to be a PC screen
    size.ws_col = 80;
  }
  too_small_ = size.ws_row < kMinimumRows || size.ws_col < kMinimumColumns;
  renderer_.SetWindowSize(size.ws_row, size.ws_col);
  renderer_.Invalidate();
  notice_shown_ = false;  // a new window shows the notice afresh, if it is still too small
}

void TerminalHost::ShowNoticeIfTooSmall() {
  if (!too_small_ || notice_shown_) return;
  Write(renderer_.Notice(std::string(kTooSmallNotice)));
  notice_shown_ = true;
}

void TerminalHost::HandleSignals() {
  char drain[64];
  while (read(g_signals.wake_read_fd, drain, sizeof drain) > 0) {
  }
  if (g_signals.ending_signal != 0) {
    const int signal_number = g_signals.ending_signal;
    throw ProgramEnd{kExitSignalBase + signal_number};
  }
  if (g_signals.continued != 0) {
    g_signals.continued = 0;
    EnterRawMode();
    renderer_.Invalidate();
    notice_shown_ = false;
  }
  if (g_signals.window_changed != 0) {
    g_signals.window_changed = 0;
    ReadWindowSize();
  }
  const int breaks = g_signals.breaks;
  if (breaks != 0) {
    g_signals.breaks = 0;
    pending_breaks_ += breaks;
  }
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
  pollfd fds[2] = {{g_signals.wake_read_fd, POLLIN, 0}, {input_fd_, POLLIN, 0}};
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
  pollfd wake{g_signals.wake_read_fd, POLLIN, 0};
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
