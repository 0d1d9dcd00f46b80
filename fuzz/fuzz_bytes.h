#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvor::fuzz {

// The fuzz input read front to back, so that a seed file reads as what it drives: a few
// setting bytes first, then the bytes or keys themselves. Past the end every read gives 0.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return rest_.empty(); }

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // Up to count bytes, fewer at the end.
  std::string_view Take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view rest_;
};

}  // namespace kelvor::fuzz
