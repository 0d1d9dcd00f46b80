#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"

namespace kelvor::test_support {

// Thrown when the program waits for a key and the script has none left: the scenario
// stops there and the test looks at the screen.
struct ScriptEnded {};

// A script entry that is no key: the person at the keyboard types nothing for this long
// before the next key. At a key wait with an idle limit no longer than that, the wait ends
// idle, and one whose session ends within it ends there (the pauses so far are the time the
// script has taken); otherwise the pause passes unnoticed.
std::string PauseOf(std::chrono::milliseconds pause);

// How the script's keys arrive: one each time the program waits (a person typing), or
// all waiting in the keyboard buffer from the start (typed ahead, or pasted).
enum class Typing { kOneKeyPerWait, kAllAhead };

// A host whose keys come from a script of PC key strings. Records beeps, presentations
// and what went to a redirected standard output.
class ScriptedHost final : public console::Host {
 public:
  explicit ScriptedHost(const std::vector<std::string>& keys = {}, bool stdout_is_screen = true,
                        Typing typing = Typing::kOneKeyPerWait);

  void Type(const std::string& key) { keys_.push_back(key); }

  std::string NextKey() override;
  console::KeyWait WaitForKey(const screen::Screen& screen,
                              const console::KeyWaitBounds& bounds) override;
  void Present(const screen::Screen& screen) override;
  void Beep(const screen::Screen& screen) override;
  bool StandardOutputIsScreen() const override { return stdout_is_screen_; }
  void WriteStandardOutput(std::string_view bytes) override { standard_output_ += bytes; }
  bool StandardInputIsKeyboard() const override { return stdin_is_keyboard_; }
  void PauseBriefly() override { ++pauses_; }
  // Drops the keys typed ahead; with one key per wait, none are ahead.
  void DiscardTypedKeys() override;

  void SetStandardInputIsKeyboard(bool keyboard) { stdin_is_keyboard_ = keyboard; }
  int pauses() const { return pauses_; }
  int discards() const { return discards_; }

  int beeps() const { return beeps_; }
  int waits() const { return waits_; }
  // The idle limit of the last key wait.
  std::optional<std::chrono::milliseconds> idle_limit() const { return idle_limit_; }
  // Key strings consumed so far, in order.
  const std::vector<std::string>& consumed() const { return consumed_; }
  const std::string& standard_output() const { return standard_output_; }
  // The screen as it was at each key wait, in order.
  const std::vector<screen::Screen>& screens_at_waits() const { return screens_at_waits_; }

 private:
  std::deque<std::string> keys_;
  bool stdout_is_screen_;
  Typing typing_;
  std::size_t released_ = 0;  // keys the program may read now
  bool stdin_is_keyboard_ = true;
  int pauses_ = 0;
  int discards_ = 0;
  int beeps_ = 0;
  int waits_ = 0;
  std::optional<std::chrono::milliseconds> idle_limit_;
  std::chrono::milliseconds paused_{0};  // the pauses passed so far
  std::vector<std::string> consumed_;
  std::string standard_output_;
  std::vector<screen::Screen> screens_at_waits_;
};

}  // namespace kelvor::test_support
