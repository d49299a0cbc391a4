// SPDX-License-Identifier: MIT
// The parts of the screen saver that need no X server: reading a window id,
// where the picture stands in a target, and the smooth scaling down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/placement/placement.h"
#include "frontends/saver/saver_run.h"
#include "frontends/saver/smooth_scale.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/scan_out_cache.h"

namespace {

TEST(WindowId, DecimalOrHexAfter0x) {
  struct Case {
    const char* text;
    std::optional<unsigned long> id;
  };
  const Case cases[] = {
      {"4194305", 4194305},
      {"0x400001", 0x400001},
      {"0X40000C", 0x40000C},
      {"0x1fffffff", 0x1FFFFFFF},
      {"007", 7},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"12abc", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"0x20000000", std::nullopt},  // beyond X's 29 bits
      {"99999999999999999999999", std::nullopt},
      {"0xg", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(saver::parse_window_id(c.text), c.id) << "'" << c.text << "'";
}

TEST(PlacePicture, WholeScalesOrSmoothlySmaller) {
  struct Case {
    int width, height;
    placement::PictureRect rect;
    bool whole;
  };
  const Case cases[] = {
      {1920, 1080, {320, 60, 1280, 960}, true},
      {640, 480, {0, 0, 640, 480}, true},
      {700, 500, {30, 10, 640, 480}, true},
      {639, 480, {0, 0, 639, 479}, false},  // one pixel short: scaled down, not cut
      {320, 200, {26, 0, 267, 200}, false},
      {200, 150, {0, 0, 200, 150}, false},
      {800, 400, {133, 0, 533, 400}, false},
      {300, 250, {0, 12, 300, 225}, false},
      {1, 1, {0, 0, 1, 1}, false},
  };
  for (const Case& c : cases) {
    placement::Placement placement = placement::place_picture(c.width, c.height);
    EXPECT_EQ(placement.rect, c.rect) << c.width << "x" << c.height;
    EXPECT_EQ(placement.whole_scale, c.whole) << c.width << "x" << c.height;
  }
}

std::vector<std::uint32_t> scaled(const std::vector<std::uint32_t>& picture, int width, int height) {
  std::vector<std::uint32_t> out(std::size_t(width) * height, 0);
  saver::SmoothScale(width, height).scale(picture.data(), out.data(), width);
  return out;
}

TEST(SmoothScale, HalfSizeAveragesEachTwoByTwo) {
  // Columns alternately black and white, rows alternately red and not:
  // every 2x2 block holds two white pixels, one red and one black.
  std::vector<std::uint32_t> picture(screen::pixels);
  for (int y = 0; y < screen::height; ++y)
    for (int x = 0; x < screen::width; ++x)
      picture[std::size_t(y) * screen::width + x] = x % 2 ? 0xFFFFFFFF : y % 2 ? 0xFF000000 : 0xFFFF0000;
  for (std::uint32_t pixel : scaled(picture, screen::width / 2, screen::height / 2))
    ASSERT_EQ(pixel, 0xFFBF8080u);  // red (255 * 3 + 0) / 4, green and blue 255 * 2 / 4, rounded
}

TEST(SmoothScale, KeepsOneColourAndAnEdgeInPlace) {
  // Left half red, right half blue, scaled to a third: the columns wholly
  // on one side keep its colour; the one across the edge mixes them.
  std::vector<std::uint32_t> picture(screen::pixels);
  for (int y = 0; y < screen::height; ++y)
    for (int x = 0; x < screen::width; ++x)
      picture[std::size_t(y) * screen::width + x] = x < screen::width / 2 ? 0xFFFF0000 : 0xFF0000FF;
  const int width = 213, height = 160;  // 640 / 213 is not whole: the edge falls inside column 106
  std::vector<std::uint32_t> out = scaled(picture, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = out[std::size_t(y) * width + x];
      if (x < 106) {
        ASSERT_EQ(pixel, 0xFFFF0000u) << x << ", " << y;
      }
      if (x > 106) {
        ASSERT_EQ(pixel, 0xFF0000FFu) << x << ", " << y;
      }
    }
    std::uint32_t edge = out[std::size_t(y) * width + 106];
    EXPECT_NEAR(int(edge >> 16 & 0xFF), 128, 2);  // half of the column's span on each side
    EXPECT_NEAR(int(edge & 0xFF), 128, 2);
  }
}

// The animation scaled down part by part, as the screen saver sends it: each
// frame's changed parts, widened to every target pixel they reach, leave the
// same picture as scaling the whole frame, and nothing changes outside them.
TEST(SmoothScale, PartsOfAFrameLeaveWhatTheWholeFrameGives) {
  for (const auto& size : {std::pair{320, 240}, std::pair{213, 160}, std::pair{533, 400}, std::pair{97, 61}}) {
    // Plain names, not a structured binding: the lambda below captures them.
    const int width = size.first, height = size.second;
    saver::SmoothScale smooth(width, height);
    pc::ScanOutCache cache;
    std::vector<std::uint32_t> picture(screen::pixels), kept(std::size_t(width) * height), before;
    pc::run_headless(0, 260, [&](std::int64_t frame, const pc::Machine& machine) {
      std::vector<pc::PictureArea> reached;
      for (const pc::PictureArea& part : cache.draw(machine, {picture.data(), screen::width, 1}))
        reached.push_back(smooth.scale_part(picture.data(), kept.data(), width, part));
      if (frame < 220) return;
      std::vector<std::uint32_t> whole = scaled(picture, width, height);
      ASSERT_EQ(kept, whole) << "frame " << frame << " at " << width << "x" << height;
      if (!before.empty())
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            if (whole[std::size_t(y) * width + x] == before[std::size_t(y) * width + x]) continue;
            bool inside = std::any_of(reached.begin(), reached.end(), [&](const pc::PictureArea& r) {
              return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
            });
            ASSERT_TRUE(inside) << x << ", " << y << " changed outside the parts, frame " << frame;
          }
      before = whole;
    });
  }
}

}  // namespace
