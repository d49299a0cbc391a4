#include "frontends/formats/loop_timing.h"

#include <algorithm>

namespace formats {

std::int64_t elapsed_cs(std::int64_t refreshes) {
  // floor(x + 1/2) for x = refreshes * numerator / denominator.
  return (2 * refreshes * refresh_cs_numerator + refresh_cs_denominator) / (2 * refresh_cs_denominator);
}

FramePlan::FramePlan(std::int64_t first, std::int64_t last)
    : first_(first), count_(last - first + 1), shown_(std::max<std::int64_t>(1, count_ / frame_step)) {}

ShownFrame FramePlan::operator[](std::int64_t index) const {
  std::int64_t start = index * frame_step;
  std::int64_t end = index + 1 == shown_ ? count_ : start + frame_step;
  auto delay = static_cast<int>(elapsed_cs(end) - elapsed_cs(start));
  // Only a range of a single frame comes out shorter.
  return {first_ + start, std::max(delay, shortest_delay_cs)};
}

std::int64_t FramePlan::index_of(std::int64_t frame) const {
  std::int64_t offset = frame - first_;
  if (offset < 0 || offset % frame_step != 0 || offset / frame_step >= shown_) return -1;
  return offset / frame_step;
}

}  // namespace formats
