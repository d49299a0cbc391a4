// SPDX-License-Identifier: MIT
// The videos' pixel conversion against studio-range BT.709 worked out here
// from the matrix form of the standard (not the code's luma-difference form),
// on small screens at the scales where chroma samples cover one screen pixel,
// four of them, or straddle them.
#include "frontends/video/video_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

// R', G', B' from 0 to 1 into 8-bit studio-range BT.709 Y'CbCr.
video::Yuv reference(std::uint32_t colour) {
  const double r = (colour >> 16 & 0xFF) / 255.0, g = (colour >> 8 & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
  return {byte(16 + 46.559 * r + 156.629 * g + 15.812 * b), byte(128 - 25.664 * r - 86.336 * g + 112.0 * b),
          byte(128 + 112.0 * r - 101.730 * g - 10.270 * b)};
}

TEST(VideoPixels, ColoursInStudioRangeBt709) {
  struct Known {
    std::uint32_t colour;
    video::Yuv yuv;
  };
  // The colour bars' values, as published for BT.709.
  const Known known[] = {{0xFF000000, {16, 128, 128}},
                         {0xFFFFFFFF, {235, 128, 128}},
                         {0xFFFF0000, {63, 102, 240}},
                         {0xFF00FF00, {173, 42, 26}},
                         {0xFF0000FF, {32, 240, 118}}};
  for (const Known& k : known) {
    EXPECT_EQ(video::studio_bt709(k.colour), k.yuv) << std::hex << k.colour;
    EXPECT_EQ(reference(k.colour), k.yuv) << std::hex << k.colour;
  }
  // The advertisement's reds and a few greys and mixtures.
  for (std::uint32_t colour :
       {0xFFAA0000u, 0xFF550000u, 0xFFFF5555u, 0xFF555555u, 0xFFAAAAAAu, 0xFF00AAAAu, 0xFFAA5500u, 0xFF3C0C20u})
    EXPECT_EQ(video::studio_bt709(colour), reference(colour)) << std::hex << colour;
}

// A 4 x 2 screen of four colours.
constexpr int width = 4, height = 2;
const std::uint8_t values[width * height] = {0, 1, 2, 3,  //
                                             3, 3, 1, 0};
const pc::ColourTable colours = {0xFF000000, 0xFFAA0000, 0xFFFF5555, 0xFFFFFFFF};

struct Picture {
  int scale;
  std::vector<std::uint8_t> planes[3];
  int widths[3];

  explicit Picture(int k) : scale(k) {
    widths[0] = width * k;
    widths[1] = widths[2] = width * k / 2;
    const int heights[] = {height * k, height * k / 2, height * k / 2};
    // Rows wider than the picture, as a libav frame's are, filled with a
    // value the conversion never writes.
    for (int p = 0; p < 3; ++p) planes[p].assign(static_cast<std::size_t>(pitch(p)) * heights[p], 0xEE);
    video::to_yuv420(values, width, height, k, colours,
                     {{planes[0].data(), planes[1].data(), planes[2].data()}, {pitch(0), pitch(1), pitch(2)}});
  }
  int pitch(int plane) const { return widths[plane] + 3; }
  int at(int plane, int x, int y) const { return planes[plane][static_cast<std::size_t>(y) * pitch(plane) + x]; }
};

std::uint8_t component(int plane, int value) {
  const video::Yuv yuv = reference(colours[value]);
  return plane == 0 ? yuv.y : plane == 1 ? yuv.u : yuv.v;
}

class VideoPixelsAtScale : public ::testing::TestWithParam<int> {};

TEST_P(VideoPixelsAtScale, EachPixelIsAScaleSquareOfLuma) {
  const Picture picture(GetParam());
  const int k = picture.scale;
  for (int y = 0; y < height * k; ++y)
    for (int x = 0; x < width * k; ++x)
      ASSERT_EQ(picture.at(0, x, y), component(0, values[y / k * width + x / k])) << x << "," << y;
}

TEST_P(VideoPixelsAtScale, EachChromaSampleIsTheMeanOfTheTwoByTwoPixelsItCovers) {
  const Picture picture(GetParam());
  const int k = picture.scale;
  for (int plane = 1; plane <= 2; ++plane)
    for (int cy = 0; cy < height * k / 2; ++cy)
      for (int cx = 0; cx < width * k / 2; ++cx) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += component(plane, values[(2 * cy + dy) / k * width + (2 * cx + dx) / k]);
        const int mean = (sum + 2) / 4;  // rounded half up
        ASSERT_EQ(picture.at(plane, cx, cy), mean) << "plane " << plane << " at " << cx << "," << cy;
      }
}

TEST_P(VideoPixelsAtScale, LeavesThePaddingOfEachRow) {
  const Picture picture(GetParam());
  for (int plane = 0; plane < 3; ++plane)
    for (std::size_t i = 0; i < picture.planes[plane].size(); ++i)
      if (static_cast<int>(i % picture.pitch(plane)) >= picture.widths[plane]) {
        ASSERT_EQ(picture.planes[plane][i], 0xEE) << "plane " << plane << " byte " << i;
      }
}

// 1: a chroma sample covers four screen pixels; 2 and 4: one; 3: it straddles two each way.
INSTANTIATE_TEST_SUITE_P(Scales, VideoPixelsAtScale, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return "Scale" + std::to_string(test.param);
                         });

TEST(VideoPixels, RgbIsEachColourAsAScaleSquare) {
  constexpr int k = 3, pitch = width * k + 1;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * height * k, 0x12345678);
  video::to_rgb32(values, width, height, k, colours, out.data(), pitch);
  for (int y = 0; y < height * k; ++y)
    for (int x = 0; x < pitch; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y) * pitch + x],
                x < width * k ? colours[values[y / k * width + x / k]] : 0x12345678u)
          << x << "," << y;
}

}  // namespace
