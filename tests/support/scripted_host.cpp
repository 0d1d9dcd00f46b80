#include "support/scripted_host.h"

namespace kelvor::testing {

ScriptedHost::ScriptedHost(std::vector<std::string> keys, bool stdout_is_screen)
    : keys_(keys.begin(), keys.end()), stdout_is_screen_(stdout_is_screen) {}

std::string ScriptedHost::NextKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  consumed_.push_back(key);
  return key;
}

void ScriptedHost::WaitForKey(const console::Screen& screen) {
  ++waits_;
  screens_at_waits_.push_back(screen);
  if (keys_.empty()) throw ScriptEnded{};
}

void ScriptedHost::Present(const console::Screen&) {}

void ScriptedHost::Beep(const console::Screen&) { ++beeps_; }

}  // namespace kelvor::testing
