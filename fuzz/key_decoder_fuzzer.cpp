// The key decoder under any bytes, cut into reads anywhere, with timeouts between.
//
// Input: a settings byte (bit 0: the erase character is BS, not DEL; bit 1: code page 437
// input; bits 2-3: how many terminal key strings follow), each terminal key string as a
// length byte, its bytes after ESC and a scan code byte (0: a key the poll drops), then
// reads: a command byte (bits 0-5: the read's length less one; bit 7: the time runs out
// after it) and the read's bytes.
//
// Checked: every key is a PC key string; after a timeout nothing is held; no more keys than
// bytes; the keys do not depend on how the bytes between two timeouts were cut into reads
// (the same bytes in one read give the same keys); the decoder's memory stays small
// however much garbage comes.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/key_strings.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "pc_keys.h"
#include "terminal/key_decoder.h"

namespace kelvor::fuzz {
namespace {

using terminal::KeyDecoder;
using terminal::KeyDecoderOptions;

// The most the decoder may hold beyond what it had after construction, with its keys taken
// after every read of at most 64 bytes: the held sequence, one read and the keys of one read
// come to some hundreds of bytes; inputs run to 8 KiB (key_decoder.options), so holding on
// to garbage shows.
constexpr long kMaxHeldBytes = 1024;

struct Read {
  std::string bytes;
  bool time_out_after;
};

KeyDecoderOptions ReadOptions(FuzzBytes& in) {
  const std::uint8_t settings = in.Byte();
  KeyDecoderOptions options;
  options.erase = (settings & 1) != 0 ? 0x08 : 0x7F;
  options.encoding =
      (settings & 2) != 0 ? terminal::InputEncoding::kCp437 : terminal::InputEncoding::kUtf8;
  const int terminal_keys = (settings >> 2) & 3;
  const auto& scan_codes = ExtendedScanCodes();
  for (int i = 0; i < terminal_keys; ++i) {
    std::string sequence = "\x1b";
    sequence += in.Take(in.Byte() % 6 + 1);
    const std::uint8_t scan = in.Byte();
    // terminfo.cpp only ever maps a sequence to a PC key string or to "dropped".
    std::string key =
        scan == 0 ? "" : console::keys::Extended(scan_codes[scan % scan_codes.size()]);
    options.terminal_keys.emplace_back(std::move(sequence), std::move(key));
  }
  return options;
}

std::vector<Read> ReadReads(FuzzBytes& in) {
  std::vector<Read> reads;
  while (!in.empty()) {
    const std::uint8_t command = in.Byte();
    reads.push_back({std::string(in.Take((command & 0x3F) + 1u)), (command & 0x80) != 0});
  }
  return reads;
}

void TimeOut(KeyDecoder& decoder) {
  decoder.TimedOut();
  Require(!decoder.Waiting(), "nothing is held after a timeout");
}

// The keys with each run of reads up to a timeout given to the decoder as one read.
std::vector<std::string> KeysOfWholeReads(const KeyDecoderOptions& options,
                                          const std::vector<Read>& reads) {
  KeyDecoder decoder(options);
  std::vector<std::string> keys;
  std::string joined;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    joined += reads[i].bytes;
    if (!reads[i].time_out_after && i + 1 < reads.size()) continue;
    bytes += joined.size();
    decoder.Feed(joined);
    joined.clear();
    TimeOut(decoder);
    for (std::string key = decoder.Next(); !key.empty(); key = decoder.Next()) {
      Require(IsPcKey(key), "the decoder gives only PC key strings");
      keys.push_back(std::move(key));
    }
  }
  Require(keys.size() <= bytes, "no more keys than bytes");
  return keys;
}

long AllocatedBytes() {
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
}

// The reads as they came, each followed by taking the keys, which must be the expected ones.
void CheckCutReads(const KeyDecoderOptions& options, const std::vector<Read>& reads,
                   const std::vector<std::string>& expected) {
  KeyDecoder decoder(options);
  std::size_t taken = 0;
  const long baseline = AllocatedBytes();
  const auto take_keys = [&] {
    for (std::string key = decoder.Next(); !key.empty(); key = decoder.Next()) {
      Require(taken < expected.size() && key == expected[taken],
              "the keys do not depend on how the bytes were cut into reads");
      ++taken;
    }
    Require(AllocatedBytes() - baseline <= kMaxHeldBytes, "the decoder's memory stays bounded");
  };
  for (std::size_t i = 0; i < reads.size(); ++i) {
    decoder.Feed(reads[i].bytes);
    take_keys();
    if (reads[i].time_out_after || i + 1 == reads.size()) {
      TimeOut(decoder);
      take_keys();
    }
  }
  Require(taken == expected.size(), "the keys do not depend on how the bytes were cut into reads");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor::fuzz;
  FuzzBytes in(data, size);
  const auto options = ReadOptions(in);
  const auto reads = ReadReads(in);
  const auto expected = KeysOfWholeReads(options, reads);
  CheckCutReads(options, reads, expected);
  return 0;
}
