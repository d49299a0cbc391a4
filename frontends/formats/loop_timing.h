// SPDX-License-Identifier: MIT
// Which frames an animated export shows and for how long, so that it plays
// at the speed of the real display although GIF delays come in whole
// hundredths of a second.
#pragma once

#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include "flow/flow.h"
#include "softpc/input_status.h"

namespace formats {

// From this frame on the picture repeats exactly every loop_period frames:
// the core's steady state and the period of its phases.
inline constexpr std::int64_t loop_first_frame = advert::first_steady_frame;
inline constexpr std::int64_t loop_period = advert::frame_period;
inline constexpr std::int64_t loop_last_frame = loop_first_frame + loop_period - 1;

// What to take off frame n to reach the earliest frame that shows the same
// picture: frame n >= loop_first_frame shows what frame
// loop_first_frame + (n - loop_first_frame) mod loop_period shows. A
// multiple of loop_period, so a range moved by it shows the same frames.
constexpr std::int64_t repeat_offset(std::int64_t frame) {
  return frame < loop_first_frame ? 0 : (frame - loop_first_frame) / loop_period * loop_period;
}

// One refresh of mode 12h lasts refresh_cs_numerator / refresh_cs_denominator
// hundredths of a second (1001/600), in lowest terms so that long runs stay
// far from overflow.
inline constexpr std::int64_t refresh_cs_common =
    std::gcd(100 * pc::frames_per_second_denominator, pc::frames_per_second_numerator);
inline constexpr std::int64_t refresh_cs_numerator = 100 * pc::frames_per_second_denominator / refresh_cs_common;
inline constexpr std::int64_t refresh_cs_denominator = pc::frames_per_second_numerator / refresh_cs_common;

// Browsers slow down any delay shorter than this (in hundredths of a second).
inline constexpr int shortest_delay_cs = 2;

// Every frame_step-th frame is shown: the fewest refreshes that last at least
// the shortest delay.
inline constexpr std::int64_t frame_step =
    (shortest_delay_cs * refresh_cs_denominator + refresh_cs_numerator - 1) / refresh_cs_numerator;
// So that the frame after the loop's last shown frame is its first one again.
static_assert(loop_period % frame_step == 0);

struct ShownFrame {
  std::int64_t frame;  // the screen shown
  int delay_cs;        // how long it stands
};

// The most refreshes that elapsed_cs takes: past them its arithmetic overflows.
inline constexpr std::int64_t most_timed_refreshes =
    (std::numeric_limits<std::int64_t>::max() - refresh_cs_denominator) / (2 * refresh_cs_numerator);

// The length of `refreshes` refreshes (0 to most_timed_refreshes), rounded to
// the nearest hundredth of a second.
constexpr std::int64_t elapsed_cs(std::int64_t refreshes) {
  // floor(x + 1/2) for x = refreshes * numerator / denominator.
  return (2 * refreshes * refresh_cs_numerator + refresh_cs_denominator) / (2 * refresh_cs_denominator);
}

// The most refreshes whose elapsed_cs is at most `cs`.
constexpr std::int64_t most_refreshes_within(std::int64_t cs) {
  return (2 * refresh_cs_denominator * (cs + 1) - refresh_cs_denominator - 1) / (2 * refresh_cs_numerator);
}

// As the help and the manual pages give them: the loop's length in seconds
// to a hundredth ("34.17", as elapsed_cs rounds it), and the refresh rate in
// frames a second, to a hundredth ("59.94") and as a fraction ("60000/1001").
std::string loop_seconds_text();
std::string frames_per_second_text();
std::string frame_rate_text();

// The frames of [first, last] to show: every frame_step-th from `first`, each
// standing until the next, the last one also for the frames left over. The
// delays are the differences of the rounded running time, so the total is
// the exact length of the range rounded to a hundredth, the rounding error
// never builds up, and no delay is under shortest_delay_cs.
class FramePlan {
 public:
  // Requires 0 <= first <= last.
  FramePlan(std::int64_t first, std::int64_t last);

  std::int64_t size() const { return shown_; }
  ShownFrame operator[](std::int64_t index) const;
  // The index of the shown frame that is `frame`, or -1 if it is not shown.
  std::int64_t index_of(std::int64_t frame) const;

 private:
  std::int64_t first_;
  std::int64_t count_;
  std::int64_t shown_;
};

}  // namespace formats
