#pragma once

#include <array>

namespace kelvor::base {

// The English month abbreviations by struct tm's tm_mon (0 is January), as dates in mail
// headers and protocol lines write them whatever the locale.
inline constexpr std::array<const char*, 12> kMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace kelvor::base
