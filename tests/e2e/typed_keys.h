#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key_strings.h"
#include "e2e/xterm_keys.h"
#include "screen/cp437.h"
#include "support/program_on_terminal.h"

// Keys as a person types them: the PC key strings the program should read, and the bytes the
// terminal sends for them, which for letters beyond ASCII depend on the terminal's charset.
namespace kelvor::test_support {

class TypedKeys {
 public:
  TypedKeys() = default;

  // Named keys of the xterm table: "Right Down Enter".
  static TypedKeys Named(const std::string& names) {
    TypedKeys typed;
    for (const std::string& name : KeyNames(names)) {
      const TerminalKey& key = XtermKey(name);
      typed.keys_.push_back({key.pc_key, key.bytes, key.bytes});
    }
    return typed;
  }
  // Text in code page 437, one key per character.
  static TypedKeys Text(std::string_view cp437_text) {
    TypedKeys typed;
    for (const char c : cp437_text) {
      typed.keys_.push_back(
          {std::string(1, c), screen::cp437::ToUtf8(std::string_view(&c, 1)), std::string(1, c)});
    }
    return typed;
  }
  // Backspace as terminals send it by default (DEL).
  static TypedKeys Backspace() {
    TypedKeys typed;
    typed.keys_.push_back({console::keys::kBackspace, "\x7f", "\x7f"});
    return typed;
  }
  static TypedKeys CtrlC() {
    TypedKeys typed;
    typed.keys_.push_back({console::keys::kCtrlC, "\x03", "\x03"});
    return typed;
  }

  TypedKeys operator+(const TypedKeys& more) const {
    TypedKeys sum = *this;
    sum.keys_.insert(sum.keys_.end(), more.keys_.begin(), more.keys_.end());
    return sum;
  }

  std::vector<std::string> PcKeys() const {
    std::vector<std::string> out;
    for (const Key& key : keys_) out.push_back(key.pc_key);
    return out;
  }
  // The bytes of each key apart, as a person types them one at a time.
  std::vector<std::string> BytesOfEach(WireCharset charset) const {
    std::vector<std::string> out;
    for (const Key& key : keys_)
      out.push_back(charset == WireCharset::kCp437 ? key.cp437 : key.utf8);
    return out;
  }
  std::string Bytes(WireCharset charset) const {
    std::string out;
    for (const Key& key : keys_) out += charset == WireCharset::kCp437 ? key.cp437 : key.utf8;
    return out;
  }

 private:
  struct Key {
    std::string pc_key;
    std::string utf8;   // sent by a UTF-8 terminal
    std::string cp437;  // sent by a code page 437 terminal
  };
  std::vector<Key> keys_;
};

}  // namespace kelvor::test_support
