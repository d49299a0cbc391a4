// SPDX-License-Identifier: MIT
// Pictures drawn larger by a whole factor K: each pixel as a K x K square of
// its colour, for the exporter's pictures and videos and the scan-out cache.
#pragma once

#include <algorithm>
#include <cstddef>

namespace pc {

// Writes pixel_at(0) to pixel_at(count - 1), each `scale` times, from `out`
// on; returns where the row ends.
template <typename Out, typename PixelAt>
Out* widen_row(int count, int scale, PixelAt pixel_at, Out* out) {
  // The usual factors with loops a compiler unrolls.
  if (scale == 1) {
    for (int x = 0; x < count; ++x) *out++ = pixel_at(x);
  } else if (scale == 2) {
    for (int x = 0; x < count; ++x, out += 2) out[0] = out[1] = pixel_at(x);
  } else {
    for (int x = 0; x < count; ++x) out = std::fill_n(out, scale, pixel_at(x));
  }
  return out;
}

// `count` pixels drawn as scale x scale squares: the row widened at `out`,
// then copied into the scale - 1 rows below it, `pitch` elements apart.
template <typename Out, typename PixelAt>
void draw_squares(int count, int scale, PixelAt pixel_at, Out* out, std::ptrdiff_t pitch) {
  // Both rows of scale 2 in one pass: for the few pixels that the scan-out
  // cache redraws at a time, copying the row costs more than storing it twice.
  if (scale == 2) {
    Out* below = out + pitch;
    for (int x = 0; x < count; ++x) out[2 * x] = out[2 * x + 1] = below[2 * x] = below[2 * x + 1] = pixel_at(x);
    return;
  }
  widen_row(count, scale, pixel_at, out);
  const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(count) * scale;
  for (int copy = 1; copy < scale; ++copy) std::copy_n(out, length, out + copy * pitch);
}

}  // namespace pc
