#include "pc_keys.h"

#include <algorithm>

#include "console/key_strings.h"

namespace kelvor::fuzz {
namespace {

std::vector<unsigned char> ListScanCodes() {
  using namespace console::keys::scan;
  std::vector<unsigned char> codes = {kCtrl2, kShiftTab, kHome, kUp,   kPgUp, kLeft,
                                      kRight, kEnd,      kDown, kPgDn, kIns,  kDel};
  const auto add_range = [&codes](unsigned char first, unsigned char last) {
    for (int code = first; code <= last; ++code) codes.push_back(static_cast<unsigned char>(code));
  };
  add_range(kAltQ, kAltQ + 9);
  add_range(kAltA, kAltA + 8);
  add_range(kAltZ, kAltZ + 6);
  add_range(kF1, kF1 + 9);
  add_range(kShiftF1, kAltF1 + 9);  // Shift-, Ctrl- and Alt-F1 to F10
  add_range(kCtrlPrtSc, kCtrlHome);
  add_range(kAlt1, kAltF12);  // Alt digits, minus, equals, Ctrl-PgUp, F11 and F12 forms
  codes.push_back(static_cast<unsigned char>(console::keys::kUnmappable[1]));
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace

const std::vector<unsigned char>& ExtendedScanCodes() {
  static const std::vector<unsigned char> codes = ListScanCodes();
  return codes;
}

bool IsPcKey(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  if (key.size() != 2 || key[0] != '\0') return false;
  const auto& codes = ExtendedScanCodes();
  return std::binary_search(codes.begin(), codes.end(), static_cast<unsigned char>(key[1]));
}

}  // namespace kelvor::fuzz
