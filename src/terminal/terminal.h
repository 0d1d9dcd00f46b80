#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "terminal/key_decoder.h"
#include "terminal/raw_mode.h"
#include "terminal/renderer.h"
#include "terminal/signals.h"
#include "terminal/terminal_unavailable.h"

namespace kelvor::console {

// The real terminal: the key wait in poll(2), the window's size against the screen's, and
// the renderer's bytes written out. The one owner of the terminal's file descriptors.
class TerminalHost final : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  std::string NextKey() override;
  void WaitForKey(const Screen& screen) override;
  void Present(const Screen& screen) override;
  void Beep(const Screen& screen) override;
  bool StandardOutputIsScreen() const override;
  void WriteStandardOutput(std::string_view bytes) override;
  bool StandardInputIsKeyboard() const override { return input_is_terminal_; }
  void PauseBriefly() override;
  void DiscardTypedKeys() override;

  // The end: the last screen left standing, the terminal as it was before.
  void Finish(const Screen& screen);

 private:
  struct Setup;
  static Setup Probe();
  explicit TerminalHost(Setup setup);

  void Restore(std::string_view closing_bytes);
  void TakeWindowSize();
  void HandleSignals();
  bool ReadInput();
  void Write(std::string_view bytes);
  void WriteStandardOutputBytes(std::string_view bytes);
  void ShowNoticeIfTooSmall();

  int input_fd_ = 0;
  int display_fd_ = 1;
  bool display_opened_ = false;
  bool input_is_terminal_ = false;
  RawMode modes_;
  SignalHandlers signals_;
  bool restored_ = false;
  bool too_small_ = false;
  bool notice_shown_ = false;
  int pending_breaks_ = 0;
  KeyDecoder decoder_;
  Renderer renderer_;
};

}  // namespace kelvor::console
