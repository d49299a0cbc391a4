// SPDX-License-Identifier: MIT
// The screen of mode 12h, each fact named once, for the program and for
// everything that stands in for or looks at its display. 640x480 pixels in
// four bit-planes at segment A000h: byte plane_row_bytes * y + b of a plane
// holds pixels 8b to 8b + 7 of pixel row y, bit 7 the leftmost, and plane k
// holds bit k of each pixel's colour value.
#pragma once

#include <cstdint>

namespace screen {

inline constexpr int width = 640;   // pixels across
inline constexpr int height = 480;  // pixel rows
inline constexpr int pixels = width * height;
inline constexpr int plane_count = 4;
inline constexpr int pixels_per_byte = 8;

// A plane's bytes: those of one pixel row (80) and those of the whole plane
// (38,400). Offsets in the video segment, hence 16-bit.
inline constexpr std::uint16_t plane_row_bytes = width / pixels_per_byte;
inline constexpr std::uint16_t plane_bytes = plane_row_bytes * height;

// Segment of video memory.
inline constexpr std::uint16_t video_segment = 0xA000;

// The BIOS console of the mode: 80 columns by 30 rows of 8x16-pixel cells.
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;
inline constexpr int text_columns = width / cell_width;
inline constexpr int text_rows = height / cell_height;

}  // namespace screen
