// SPDX-License-Identifier: MIT
#include "bands/tables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Tables, SineEntriesAreRoundedScaledSines) {
  for (int i = 0; i < advert::sine_entries; ++i) {
    // The table runs past one period of 1024, so entry 1024 + k must equal entry k. Entry 128 is
    // 256 * sin(pi / 4) = 181.02, rounded to 181.
    double exact = 256.0 * std::sin(2.0 * M_PI * (i % 1024) / 1024.0);
    EXPECT_EQ(advert::sine_table[i], std::lround(exact)) << "entry " << i;
  }
}

TEST(Tables, SineQuarterPointsAreExact) {
  const struct {
    int index;
    int value;
  } points[] = {{0, 0},
                {256, 256},
                {512, 0},
                {768, -256},
                {1024, 0},
                // The last entry repeats entry 255 of the period.
                {1279, static_cast<int>(std::lround(256.0 * std::sin(2.0 * M_PI * 255 / 1024.0)))}};
  for (auto p : points) EXPECT_EQ(advert::sine_table[p.index], p.value) << "entry " << p.index;
}

TEST(Tables, MasksCoverTheirPixels) {
  for (int i = 0; i < advert::mask_entries; ++i) {
    // The pixel count wraps at 8: entry 3 has left 0xE0 and right 0x07, while entry 8 is 0 in both
    // again, not 0xFF.
    int pixels = i % 8;
    unsigned left = 0, right = 0;
    for (int p = 0; p < pixels; ++p) {
      left |= 0x80u >> p;   // leftmost pixels
      right |= 0x01u << p;  // rightmost pixels
    }
    EXPECT_EQ(advert::left_masks[i], left) << "entry " << i;
    EXPECT_EQ(advert::right_masks[i], right) << "entry " << i;
  }
}
