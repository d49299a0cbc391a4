// SPDX-License-Identifier: MIT
#include "frontends/video/video_pixels.h"

#include <algorithm>
#include <cmath>

#include "softpc/pixel_squares.h"

namespace video {

// Turns palette indices into picture planes by looking each one up in a 16-entry table and drawing
// it as a square. For 4:2:0 the palette is converted first, through studio_bt709, which maps black
// to 16, 128, 128 and white to 235, 128, 128; RGB takes the palette entries unchanged. Chroma is
// drawn as half-size squares at an even scale and averaged at an odd one.
Yuv studio_bt709(std::uint32_t colour) {
  const double r = (colour >> 16 & 0xFF) / 255.0, g = (colour >> 8 & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
  constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
  const double luma = kr * r + kg * g + kb * b;
  auto byte = [](double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
  return {byte(16 + 219 * luma), byte(128 + 224 * (b - luma) / (2 * (1 - kb))),
          byte(128 + 224 * (r - luma) / (2 * (1 - kr)))};
}

void to_yuv420(const std::uint8_t* values, int width, int height, int scale, const pc::ColourTable& colours,
               const Yuv420Picture& out) {
  // One 16-entry table a plane, so that a pixel is one look-up.
  std::uint8_t tables[3][16];
  for (int value = 0; value < 16; ++value) {
    const Yuv yuv = studio_bt709(colours[value]);
    tables[0][value] = yuv.y;
    tables[1][value] = yuv.u;
    tables[2][value] = yuv.v;
  }
  auto row_of = [&](int y) { return values + static_cast<std::size_t>(y) * width; };
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = row_of(y);
    pc::draw_squares(
        width, scale, [&](int x) { return tables[0][source[x]]; }, out.planes[0] + y * scale * out.pitches[0],
        out.pitches[0]);
  }
  // At an even scale the 2 x 2 pixels under a chroma sample lie within one screen pixel, so no
  // averaging is needed: scale 4 draws chroma squares of 2.
  if (scale % 2 == 0) {
    const int half = scale / 2;
    for (int plane = 1; plane <= 2; ++plane)
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = row_of(y);
        pc::draw_squares(
            width, half, [&](int x) { return tables[plane][source[x]]; },
            out.planes[plane] + y * half * out.pitches[plane], out.pitches[plane]);
      }
    return;
  }
  // An odd scale: a chroma sample may straddle two screen pixels each way.
  const int chroma_width = width * scale / 2, chroma_height = height * scale / 2;
  // With an odd scale, the even picture size means that width and height are even too, so 2 * cx +
  // 1 stays below width * scale and the look-ups stay inside the screen.
  for (int cy = 0; cy < chroma_height; ++cy) {
    std::uint8_t* u = out.planes[1] + cy * out.pitches[1];
    std::uint8_t* v = out.planes[2] + cy * out.pitches[2];
    // Picture rows 2 * cy and 2 * cy + 1 map back to screen rows: at scale 3, cy 1 covers rows 2
    // and 3, which show screen rows 0 and 1.
    const std::uint8_t* top = row_of(2 * cy / scale);
    const std::uint8_t* bottom = row_of((2 * cy + 1) / scale);
    for (int cx = 0; cx < chroma_width; ++cx) {
      const int left = 2 * cx / scale, right = (2 * cx + 1) / scale;
      const int corners[] = {top[left], top[right], bottom[left], bottom[right]};
      // Starting at 2 rounds the mean of four to nearest: 128, 128, 128 and 130 give 516 / 4 =
      // 129.
      int sum_u = 2, sum_v = 2;
      for (int corner : corners) {
        sum_u += tables[1][corner];
        sum_v += tables[2][corner];
      }
      u[cx] = static_cast<std::uint8_t>(sum_u / 4);
      v[cx] = static_cast<std::uint8_t>(sum_v / 4);
    }
  }
}

void to_rgb32(const std::uint8_t* values, int width, int height, int scale, const pc::ColourTable& colours,
              std::uint32_t* out, std::ptrdiff_t pitch) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = values + static_cast<std::size_t>(y) * width;
    pc::draw_squares(
        width, scale, [&](int x) { return colours[source[x]]; }, out + y * scale * pitch, pitch);
  }
}

}  // namespace video
