#pragma once

#include <string>

// The PC key strings the keyboard poll returns: one character for an ordinary key,
// character 0 and the scan code for an extended key.
namespace kelvor::console::keys {

inline std::string Extended(unsigned char scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kCtrlC = "\x03";
inline const std::string kBackspace = "\x08";
inline const std::string kCtrlBackspace = "\x7f";
inline const std::string kTab = "\t";
inline const std::string kCtrlEnter = "\n";

namespace scan {
inline constexpr unsigned char kCtrl2 = 0x03;
inline constexpr unsigned char kShiftTab = 0x0F;
inline constexpr unsigned char kAltQ = 0x10;  // Alt-Q W E R T Y U I O P: 0x10-0x19
inline constexpr unsigned char kAltA = 0x1E;  // Alt-A S D F G H J K L: 0x1E-0x26
inline constexpr unsigned char kAltZ = 0x2C;  // Alt-Z X C V B N M: 0x2C-0x32

inline constexpr unsigned char kF1 = 0x3B;  // F1-F10: 0x3B-0x44
inline constexpr unsigned char kHome = 0x47;
inline constexpr unsigned char kUp = 0x48;
inline constexpr unsigned char kPgUp = 0x49;
inline constexpr unsigned char kLeft = 0x4B;
inline constexpr unsigned char kRight = 0x4D;
inline constexpr unsigned char kEnd = 0x4F;
inline constexpr unsigned char kDown = 0x50;
inline constexpr unsigned char kPgDn = 0x51;
inline constexpr unsigned char kIns = 0x52;
inline constexpr unsigned char kDel = 0x53;
inline constexpr unsigned char kShiftF1 = 0x54;  // Shift-F1-F10: 0x54-0x5D
inline constexpr unsigned char kCtrlF1 = 0x5E;   // Ctrl-F1-F10: 0x5E-0x67
inline constexpr unsigned char kAltF1 = 0x68;    // Alt-F1-F10: 0x68-0x71
inline constexpr unsigned char kCtrlPrtSc = 0x72;
inline constexpr unsigned char kCtrlLeft = 0x73;
inline constexpr unsigned char kCtrlRight = 0x74;
inline constexpr unsigned char kCtrlEnd = 0x75;
inline constexpr unsigned char kCtrlPgDn = 0x76;
inline constexpr unsigned char kCtrlHome = 0x77;
inline constexpr unsigned char kAlt1 = 0x78;  // Alt-1-9, Alt-0: 0x78-0x81
inline constexpr unsigned char kAltMinus = 0x82;
inline constexpr unsigned char kAltEquals = 0x83;
inline constexpr unsigned char kCtrlPgUp = 0x84;
inline constexpr unsigned char kF11 = 0x85;
inline constexpr unsigned char kF12 = 0x86;
inline constexpr unsigned char kShiftF11 = 0x87;
inline constexpr unsigned char kShiftF12 = 0x88;
inline constexpr unsigned char kCtrlF11 = 0x89;
inline constexpr unsigned char kCtrlF12 = 0x8A;
inline constexpr unsigned char kAltF11 = 0x8B;
inline constexpr unsigned char kAltF12 = 0x8C;
}  // namespace scan

inline const std::string kUp = Extended(scan::kUp);
inline const std::string kDown = Extended(scan::kDown);
inline const std::string kLeft = Extended(scan::kLeft);
inline const std::string kRight = Extended(scan::kRight);

// Ctrl-Break, as the PC's keyboard buffer holds it (character 0, scan code 0). The keyboard
// poll drops it; only the line editor sees it.
inline const std::string kCtrlBreak = std::string(2, '\0');

// A typed character that code page 437 cannot hold: never typed as anything, so it beeps
// wherever a key is tested.
inline const std::string kUnmappable = Extended(0xFF);

}  // namespace kelvor::console::keys
