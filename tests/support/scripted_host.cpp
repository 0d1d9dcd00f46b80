#include "support/scripted_host.h"

namespace kelvor::test_support {
namespace {

constexpr std::string_view kPauseMark = "\x01pause ";

// The pause a script entry stands for, if it is one.
std::optional<std::chrono::milliseconds> PauseIn(const std::string& entry) {
  if (!entry.starts_with(kPauseMark)) return std::nullopt;
  return std::chrono::milliseconds(std::stoll(entry.substr(kPauseMark.size())));
}

}  // namespace

std::string PauseOf(std::chrono::milliseconds pause) {
  return std::string(kPauseMark) + std::to_string(pause.count());
}

ScriptedHost::ScriptedHost(const std::vector<std::string>& keys, bool stdout_is_screen,
                           Typing typing)
    : keys_(keys.begin(), keys.end()),
      stdout_is_screen_(stdout_is_screen),
      typing_(typing),
      released_(typing == Typing::kAllAhead ? keys_.size() : 0) {}

std::string ScriptedHost::NextKey() {
  if (typing_ == Typing::kAllAhead) released_ = keys_.size();
  // A pause holds back the keys after it until the program waits.
  if (keys_.empty() || released_ == 0 || PauseIn(keys_.front())) return {};
  --released_;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  consumed_.push_back(key);
  return key;
}

console::KeyWait ScriptedHost::WaitForKey(const screen::Screen& screen,
                                          const console::KeyWaitBounds& bounds) {
  ++waits_;
  idle_limit_ = bounds.idle_limit;
  screens_at_waits_.push_back(screen);
  while (!keys_.empty()) {
    const auto pause = PauseIn(keys_.front());
    if (!pause) break;
    keys_.pop_front();
    // The script's time: the clock's, and the pauses it has passed.
    const auto now = std::chrono::steady_clock::now() + paused_;
    const auto idle_at = bounds.idle_limit ? std::optional(now + *bounds.idle_limit) : std::nullopt;
    const bool idle = idle_at && *pause >= *bounds.idle_limit;
    if (bounds.session_end && *bounds.session_end <= now + *pause &&
        (!idle || *bounds.session_end <= *idle_at)) {
      return console::KeyWait::kSessionOver;
    }
    if (idle) return console::KeyWait::kIdle;
    paused_ += *pause;
  }
  if (keys_.empty()) throw ScriptEnded{};
  released_ = 1;
  return console::KeyWait::kKeyMayBeWaiting;
}

void ScriptedHost::Present(const screen::Screen&) {}

void ScriptedHost::DiscardTypedKeys() {
  ++discards_;
  if (typing_ == Typing::kAllAhead) keys_.clear();
  released_ = 0;
}

void ScriptedHost::Beep(const screen::Screen&) {
  ++beeps_;
}

}  // namespace kelvor::test_support
