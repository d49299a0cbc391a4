// SPDX-License-Identifier: MIT
#include "frontends/formats/loop_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// The display refreshes at 60000/1001 Hz.
constexpr double refresh_seconds = 1001.0 / 60000.0;

struct Range {
  std::int64_t first, last;
};

class FramePlanTest : public ::testing::TestWithParam<Range> {};

TEST_P(FramePlanTest, ShowsEveryOtherFrameAtTrueSpeed) {
  const Range range = GetParam();
  const formats::FramePlan plan(range.first, range.last);
  const std::int64_t count = range.last - range.first + 1;
  ASSERT_GE(plan.size(), 1);
  const double length_cs = static_cast<double>(count) * refresh_seconds * 100;

  double total_cs = 0;
  for (std::int64_t i = 0; i < plan.size(); ++i) {
    const formats::ShownFrame shown = plan[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(shown.frame, range.first + 2 * i);
    EXPECT_LE(shown.frame, range.last);
    EXPECT_GE(shown.delay_cs, 2) << "browsers slow such a frame down to a tenth of a second";
    EXPECT_EQ(plan.index_of(shown.frame), i);
    // The error never builds up: each frame starts within half a hundredth
    // of its true time.
    const double true_start_cs = static_cast<double>(shown.frame - range.first) * refresh_seconds * 100;
    EXPECT_LE(std::abs(total_cs - true_start_cs), 0.5 + 1e-9);
    total_cs += shown.delay_cs;
  }
  if (count >= 2) {
    EXPECT_LE(std::abs(total_cs - length_cs), 0.5 + 1e-9);
    // No frame of the range is left out at the end.
    EXPECT_GT(plan[plan.size() - 1].frame + 2, range.last - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FramePlanTest,
                         ::testing::Values(Range{0, 0}, Range{5, 6}, Range{5, 7}, Range{0, 300}, Range{0, 301},
                                           Range{219, 220}, Range{220, 2267}, Range{1000, 1000},
                                           Range{999'999'000'000, 999'999'004'096}));

TEST(FramePlan, OneFrameStandsForTheShortestDelay) {
  const formats::FramePlan plan(7, 7);
  ASSERT_EQ(plan.size(), 1);
  EXPECT_EQ(plan[0].frame, 7);
  EXPECT_EQ(plan[0].delay_cs, 2);
}

TEST(FramePlan, AnOddRangeGivesItsLastFrameToTheLastShown) {
  const formats::FramePlan plan(10, 14);  // five frames: 10, 12 and 14 would leave 14 one refresh
  ASSERT_EQ(plan.size(), 2);
  EXPECT_EQ(plan[0].frame, 10);
  EXPECT_EQ(plan[1].frame, 12);
  EXPECT_EQ(plan.index_of(14), -1);
  EXPECT_EQ(plan[0].delay_cs + plan[1].delay_cs, 8);  // 5 x 1.668 = 8.34
}

TEST(FramePlan, TheLoopLastsOnePeriodAndJoinsWithoutAJump) {
  const formats::FramePlan plan(formats::loop_first_frame, formats::loop_last_frame);
  EXPECT_EQ(formats::loop_first_frame, 220);
  EXPECT_EQ(formats::loop_last_frame, 2267);
  ASSERT_EQ(plan.size(), 1024);
  int total = 0;
  for (std::int64_t i = 0; i < plan.size(); ++i) {
    total += plan[i].delay_cs;
    EXPECT_TRUE(plan[i].delay_cs == 3 || plan[i].delay_cs == 4) << i;
  }
  // 2048 / 59.94 s = 34.1685 s, within 1% and in fact to the nearest hundredth.
  EXPECT_NEAR(total, 3416.85, 34.17);
  EXPECT_EQ(total, 3417);
  // The frame that would follow the last shown one is the first of the next period.
  EXPECT_EQ(plan[plan.size() - 1].frame + 2, formats::loop_first_frame + 2048);
}

TEST(FramePlan, FramesOutsideTheRangeOrBetweenShownOnesAreNotShown) {
  const formats::FramePlan plan(100, 200);
  EXPECT_EQ(plan.index_of(99), -1);
  EXPECT_EQ(plan.index_of(101), -1);
  EXPECT_EQ(plan.index_of(100), 0);
  EXPECT_EQ(plan.index_of(198), 49);
  EXPECT_EQ(plan.index_of(200), -1);  // 101 frames: 198 stands for 198-200
  EXPECT_EQ(plan.index_of(202), -1);
}

}  // namespace
