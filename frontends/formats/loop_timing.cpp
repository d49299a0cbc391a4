// SPDX-License-Identifier: MIT
#include "frontends/formats/loop_timing.h"

#include <algorithm>

namespace formats {

namespace {

// "W.HH" for `hundredths` >= 0.
std::string in_hundredths(std::int64_t hundredths) {
  // hundredths % 100 loses its leading zero, so a one-digit fraction gets it back: 3405 becomes
  // "34" and "05", not "34.5".
  const std::string fraction = std::to_string(hundredths % 100);
  return std::to_string(hundredths / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

}  // namespace

std::string loop_seconds_text() { return in_hundredths(elapsed_cs(loop_period)); }

// Doubling both sides of the division lets integer arithmetic add one half before it truncates:
// for 60000/1001, 12001001 / 2002 gives 5994, printed as "59.94".
std::string frames_per_second_text() {
  // Rounded to the nearest hundredth.
  return in_hundredths((200 * pc::frames_per_second_numerator + pc::frames_per_second_denominator) /
                       (2 * pc::frames_per_second_denominator));
}

std::string frame_rate_text() {
  return std::to_string(pc::frames_per_second_numerator) + "/" + std::to_string(pc::frames_per_second_denominator);
}

// shown_ is computed from count_, so count_ must stay declared before it. A single frame gives 1 /
// 2 = 0, which the maximum lifts to 1.
FramePlan::FramePlan(std::int64_t first, std::int64_t last)
    : first_(first), count_(last - first + 1), shown_(std::max<std::int64_t>(1, count_ / frame_step)) {}

ShownFrame FramePlan::operator[](std::int64_t index) const {
  std::int64_t start = index * frame_step;
  // The last shown frame runs to count_ and so takes the remainder. With a step of 2, five frames
  // show offsets 0 and 2, for 3 and 5 hundredths, together elapsed_cs(5) = 8.
  std::int64_t end = index + 1 == shown_ ? count_ : start + frame_step;
  auto delay = static_cast<int>(elapsed_cs(end) - elapsed_cs(start));
  // Only a range of a single frame comes out shorter.
  return {first_ + start, std::max(delay, shortest_delay_cs)};
}

std::int64_t FramePlan::index_of(std::int64_t frame) const {
  std::int64_t offset = frame - first_;
  // The last test rejects a left-over frame: of five frames, offset 4 is a multiple of 2, but its
  // index 2 is not below shown_.
  if (offset < 0 || offset % frame_step != 0 || offset / frame_step >= shown_) return -1;
  return offset / frame_step;
}

}  // namespace formats
