// SPDX-License-Identifier: MIT
// The software PC's console font: the 256 characters of code page 437 as
// 8x16 bitmaps, generated at build time from a free PSF console font.
#pragma once

#include <cstdint>

namespace pc {

// console_font[character][row]: row 0 is the top; bit 7 is the leftmost pixel.
extern const std::uint8_t console_font[256][16];

}  // namespace pc
