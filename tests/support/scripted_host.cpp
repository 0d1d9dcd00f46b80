#include "support/scripted_host.h"

namespace kelvor::test_support {

ScriptedHost::ScriptedHost(std::vector<std::string> keys, bool stdout_is_screen, Typing typing)
    : keys_(keys.begin(), keys.end()),
      stdout_is_screen_(stdout_is_screen),
      typing_(typing),
      released_(typing == Typing::kAllAhead ? keys_.size() : 0) {}

std::string ScriptedHost::NextKey() {
  if (typing_ == Typing::kAllAhead) released_ = keys_.size();
  if (keys_.empty() || released_ == 0) return {};
  --released_;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  consumed_.push_back(key);
  return key;
}

void ScriptedHost::WaitForKey(const screen::Screen& screen) {
  ++waits_;
  screens_at_waits_.push_back(screen);
  if (keys_.empty()) throw ScriptEnded{};
  released_ = 1;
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
