// SPDX-License-Identifier: MIT
// The screen's 4-bit pixel values made into a video's pictures: studio-range
// BT.709 Y'CbCr 4:2:0 with the chroma samples centred, or 32-bit RGB. Each
// value is drawn as a scale x scale square.
#pragma once

#include <cstddef>
#include <cstdint>

#include "softpc/machine.h"

namespace video {

// A colour in studio-range BT.709 Y'CbCr, 8 bits a component.
struct Yuv {
  std::uint8_t y, u, v;
  bool operator==(const Yuv&) const = default;
};
Yuv studio_bt709(std::uint32_t colour);

// Where a 4:2:0 picture goes: Y', Cb and Cr, each with the distance between
// its rows in bytes. Y' is (width * scale) x (height * scale), Cb and Cr half
// that each way.
struct Yuv420Picture {
  std::uint8_t* planes[3];
  std::ptrdiff_t pitches[3];
};

// A screen of width x height values (0-15, row by row) showing `colours` as
// a 4:2:0 picture; width * scale and height * scale must be even. Each chroma
// sample, which covers 2 x 2 pixels, is the mean of what those pixels show
// (with an even scale, that of one screen pixel).
void to_yuv420(const std::uint8_t* values, int width, int height, int scale, const pc::ColourTable& colours,
               const Yuv420Picture& out);

// The same screen as 0xAARRGGBB pixels, `pitch` pixels from one row to the next.
void to_rgb32(const std::uint8_t* values, int width, int height, int scale, const pc::ColourTable& colours,
              std::uint32_t* out, std::ptrdiff_t pitch);

}  // namespace video
