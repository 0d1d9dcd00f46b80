#pragma once

#include <string_view>

// The box-drawing and shade glyphs the screens draw with, each its code page 437 byte.
namespace kelvor::ui::glyph {

inline constexpr std::string_view kDoubleHorizontal = "\xCD";  // ═
inline constexpr std::string_view kVertical = "\xB3";          // │
inline constexpr std::string_view kTopLeft = "\xD5";           // ╒
inline constexpr std::string_view kTopRight = "\xB8";          // ╕
inline constexpr std::string_view kBottomLeft = "\xD4";        // ╘
inline constexpr std::string_view kBottomRight = "\xBE";       // ╛
inline constexpr std::string_view kLightShade = "\xB0";        // ░
inline constexpr std::string_view kMediumShade = "\xB1";       // ▒

}  // namespace kelvor::ui::glyph
