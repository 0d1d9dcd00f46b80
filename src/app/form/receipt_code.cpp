#include "app/form/receipt_code.h"

#include <cstdint>

namespace kelvor::form {
namespace {

// FNV-1a, 64 bits: the same bytes give the same code on every machine and in every build.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr std::string_view kDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kCodeDigits = 8;
constexpr int kBitsPerDigit = 5;
constexpr int kGroupDigits = 4;

}  // namespace

std::string ReceiptCode(std::string_view file_bytes) {
  std::uint64_t hash = kFnvOffset;
  for (const char c : file_bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  std::string code;
  for (int digit = 0; digit < kCodeDigits; ++digit) {
    if (digit == kGroupDigits) code += '-';
    const int shift = 64 - kBitsPerDigit * (digit + 1);
    code += kDigits[(hash >> shift) & 0x1F];
  }
  return code;
}

}  // namespace kelvor::form
