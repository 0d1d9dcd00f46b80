#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "network/network_settings.h"

// Where the screens place the texts that carry a network's values: the screens draw from
// these, and a profile's values are checked against the room they leave.
namespace kelvor::network {

inline constexpr int kScreenWidth = 80;
// The menu shell's rule and shading span columns 1-78; the title block and the main
// screen's credit line stay within them.
inline constexpr int kShellWidth = 78;

// The title block of the main screen. As written, with the token, its texts stand at these
// columns; with a network name they are centred on the 80 columns.
inline constexpr std::string_view kTitleText = " <YOURNET> Application ";
inline constexpr std::string_view kGeneratorText = "  Generator  ";
inline constexpr int kTitleColumn = 27;
inline constexpr int kGeneratorColumn = 32;

// The column from which a text of this width stands centred on the 80 columns.
int CentredColumn(std::size_t width);

// " KELVOR Application Creator - ", the author, one blank; on the main screen from this
// column, where it must end by column 78.
std::string CreditLine(const NetworkSettings& settings);
inline constexpr int kMainScreenCreditColumn = 16;

// The exit screen's texts stand from this column, each with the rest of its row; two of them
// carry tokens.
inline constexpr int kExitScreenColumn = 18;
inline constexpr std::string_view kThanksText = "        Thank you for joining <YOURNET>";
inline constexpr std::string_view kSendBackText = "       <NECs BBS> at <NECs Nodenumber>.";

// The echo list's wide frame: its left side, and the blanks between its sides. The header
// and the entries stand from kEchoListTextColumn and must end before the right side.
inline constexpr int kEchoListFrameColumn = 5;
inline constexpr int kEchoListFrameInnerWidth = 69;
inline constexpr int kEchoListTextColumn = 7;
inline constexpr std::string_view kEchoListHeaderText =
    "      Send all Areafixes and mail to <NEC Nodenumber>";

}  // namespace kelvor::network
