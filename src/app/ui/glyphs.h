#pragma once

// The box-drawing and shade glyphs the screens draw with, as their code page 437 bytes.
namespace kelvor::ui::glyph {

inline constexpr char kDoubleHorizontal = '\xCD';  // ═
inline constexpr char kVertical = '\xB3';          // │
inline constexpr char kTopLeft = '\xD5';           // ╒
inline constexpr char kTopRight = '\xB8';          // ╕
inline constexpr char kBottomLeft = '\xD4';        // ╘
inline constexpr char kBottomRight = '\xBE';       // ╛
inline constexpr char kLightShade = '\xB0';        // ░
inline constexpr char kMediumShade = '\xB1';       // ▒

}  // namespace kelvor::ui::glyph
