#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "console/host.h"
#include "terminal/key_decoder.h"
#include "terminal/raw_mode.h"
#include "terminal/renderer.h"
#include "terminal/signals.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal_settings.h"
#include "terminal/terminal_unavailable.h"

namespace kelvor::terminal {

// The real terminal: the key wait in poll(2), the window's size against the screen's, and
// the renderer's bytes written out, waiting in poll(2) too when the terminal is slow to take
// them. The one owner of the terminal's file descriptors.
class TerminalHost final : public console::Host {
 public:
  // streams: which standard descriptors the program was started without (keys then come from
  // the terminal itself when the standard input was closed).
  explicit TerminalHost(StandardStreams streams = {}, const TerminalSettings& settings = {});
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  std::string NextKey() override;
  console::KeyWait WaitForKey(const screen::Screen& screen,
                              const console::KeyWaitBounds& bounds) override;
  void Present(const screen::Screen& screen) override;
  void Beep(const screen::Screen& screen) override;
  bool StandardOutputIsScreen() const override;
  void WriteStandardOutput(std::string_view bytes) override;
  bool StandardInputIsKeyboard() const override { return input_is_terminal_; }
  void PauseBriefly() override;
  void DiscardTypedKeys() override;

  // The end: the last screen left standing, the terminal as it was before. With
  // TerminalSettings::confirm_end, returns once the terminal has shown that screen (within
  // kCaughtUpLimit, or kCaughtUpLinger for a terminal that answered no question): so does
  // every other end that leaves the terminal there, not a hangup or an ending signal.
  void Finish(const screen::Screen& screen);

  // The signal that is ending the program, for waits of a library's own that cannot watch the
  // host (the printer's).
  static console::EndingSignalWatch SignalWatch() { return SignalHandlers::Watch(); }

 private:
  struct Setup;
  static Setup Probe(const StandardStreams& streams, const TerminalSettings& settings);
  explicit TerminalHost(Setup setup);
  // Asks the terminal which glyph bytes it takes (CharsetProbe) and takes them from then on;
  // UTF-8 when no answer comes within limit.
  void DetectCharset(std::chrono::milliseconds limit);
  void TakeCharset(Charset charset);
  void TakeLateAnswer(std::string& bytes);

  // How a write ended: kStalled when the bytes were not all taken by the write's deadline.
  enum class Sent { kAll, kDropped, kHungUp, kStalled, kEnding };
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  Sent Send(int fd, std::string_view bytes, bool wait);
  bool MayBlock(int fd) const;
  Sent AwaitWritable(int fd, bool wait, Deadline deadline);
  // By when a write that starts now must be done: the stall limit, and no later than
  // kLastWriteGrace past the session's end; none without either.
  Deadline WriteDeadline() const;

  void Restore(std::string_view closing_bytes);
  // Waits until the terminal has shown what it was sent (confirm_end).
  void AwaitCaughtUp();
  void SettleWindowSize();
  // The window's size now; the screen is repainted when it differs from the one shown, or
  // when it differed on the way.
  void TakeWindowSize(bool resized_on_the_way = false);
  void TakeSignals();
  void HandleSignals();
  bool ReadInput();
  void Write(std::string_view bytes);
  void WriteStandardOutputBytes(std::string_view bytes);
  void ShowNoticeIfTooSmall();
  void DropKeysTypedUnderTheNotice();

  // The description of the terminal the host opened itself, if any: closed with it.
  base::UniqueFd own_description_;
  int display_fd_;  // the terminal's modes and size
  int output_fd_;   // the screen's bytes: a description of our own that never blocks, if any
  int input_fd_;    // the keys
  bool input_is_terminal_ = false;
  RawMode modes_;
  SignalHandlers signals_;
  bool restored_ = false;
  bool hung_up_ = false;
  int ending_signal_ = 0;
  bool window_changed_ = false;
  std::optional<WindowSize> window_;
  bool too_small_ = false;
  bool notice_shown_ = false;
  int pending_breaks_ = 0;
  std::string closing_message_;  // for the standard error, once the terminal is restored
  std::optional<std::chrono::milliseconds> stall_limit_;  // TerminalSettings::stall_limit
  bool confirm_end_ = false;                              // TerminalSettings::confirm_end
  std::optional<std::chrono::steady_clock::time_point> session_end_;  // ... ::session_end
  // The charset question got no answer (yet): the terminal may answer no question at all.
  bool question_unanswered_ = false;
  std::string program_;    // TerminalSettings::program
  bool bbs_door_ = false;  // TerminalSettings::bbs_door
  // Until when a charset answer that came too late is still taken.
  std::optional<std::chrono::steady_clock::time_point> late_answer_until_;
  // When the caller last sent anything: the idle limit counts from there.
  std::chrono::steady_clock::time_point last_input_ = std::chrono::steady_clock::now();
  KeyDecoder decoder_;
  Renderer renderer_;
};

}  // namespace kelvor::terminal
