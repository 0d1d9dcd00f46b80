#include "screen/utf8.h"

namespace kelvor::screen::utf8 {

namespace {

// What a lead byte says of its sequence: its length, the code point's bits it holds, and the
// range of the second byte. That range shuts out overlong forms, surrogates and what lies
// beyond U+10FFFF; every later byte is 0x80-0xBF.
struct Lead {
  std::size_t length = 0;  // 0: no lead byte
  char32_t bits = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

Lead ReadLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1FU};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, lead & 0x0FU, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, lead & 0x07U, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

}  // namespace

Decoded DecodeOne(std::string_view bytes) {
  const auto lead_byte = static_cast<unsigned char>(bytes[0]);
  if (lead_byte < 0x80) return {Result::kCharacter, lead_byte, 1};
  const Lead lead = ReadLead(lead_byte);
  if (lead.length == 0) return {Result::kInvalid, 0, 1};
  char32_t code_point = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= bytes.size()) return {Result::kIncomplete, 0, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF)) {
      return {Result::kInvalid, 0, i};
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {Result::kCharacter, code_point, lead.length};
}

void Append(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace kelvor::screen::utf8
