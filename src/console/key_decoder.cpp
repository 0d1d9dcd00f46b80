#include "console/key_decoder.h"

// Placeholder until the decoder lands: every byte is its own key.
namespace kelvor::console {

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(std::move(options)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) ready_.emplace_back(1, c);
}

std::string KeyDecoder::Next() {
  if (ready_.empty()) return {};
  std::string key = std::move(ready_.front());
  ready_.pop_front();
  return key;
}

bool KeyDecoder::Waiting() const { return false; }

void KeyDecoder::TimedOut() {}

}  // namespace kelvor::console
