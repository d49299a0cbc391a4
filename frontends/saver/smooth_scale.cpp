// SPDX-License-Identifier: MIT
#include "frontends/saver/smooth_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/screen.h"

namespace saver {

namespace {
// Shrinks a picture in two passes, with weights worked out once in the constructor. average_across
// puts weighted colour sums at the target width into rows_, and average_down weighs those by row
// and packs the pixels, so rounding to 8 bits happens once, at the end. scale covers the whole
// picture, while scale_part limits both passes through the reach tables. Both overwrite rows_, so
// calls on one object must not overlap.
constexpr std::uint32_t whole = 256;
constexpr int channels = 3;
}  // namespace

void SmoothScale::make_spans(int source_size, int target_size, std::vector<Span>& spans, std::vector<Tap>& taps,
                             std::vector<Reach>& reach) {
  const double step = double(source_size) / target_size;
  // The range starts inside out, so min and max accept the first target pixel, and a last of -1
  // still marks a source pixel without a tap.
  reach.assign(std::size_t(source_size), Reach{target_size, -1});
  for (int i = 0; i < target_size; ++i) {
    double from = i * step, to = (i + 1) * step;
    Span span{int(taps.size()), 0};
    std::uint32_t given = 0;
    std::size_t largest = taps.size();
    for (int s = int(from); s < source_size && s < to; ++s) {
      double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
      // Rounding can miss 256 either way: 480 to 160 gives three weights of 85, and the first
      // becomes 86; 480 to 80 gives six of 43, sum 258, and the unsigned difference wraps so that
      // the first becomes 41.
      auto weight = static_cast<std::uint32_t>(std::lround(overlap / step * whole));
      // A sliver thinner than 1/512 of the span, such as floating-point error leaves, gets neither
      // tap nor reach.
      if (weight == 0) continue;
      if (largest == taps.size() || weight > taps[largest].weight) largest = taps.size();
      taps.push_back({s, weight});
      reach[std::size_t(s)].first = std::min(reach[std::size_t(s)].first, i);
      reach[std::size_t(s)].last = std::max(reach[std::size_t(s)].last, i);
      given += weight;
      ++span.tap_count;
    }
    // Rounding's leftover goes to the pixel with the largest share.
    taps[largest].weight += whole - given;
    spans.push_back(span);
  }
  // A source pixel that no target pixel takes in (none here) reaches where it stands.
  for (int s = 0; s < source_size; ++s)
    if (reach[std::size_t(s)].last < 0) {
      int at = std::min(target_size - 1, int(s / step));
      reach[std::size_t(s)] = {at, at};
    }
}

SmoothScale::SmoothScale(int width, int height)
    : width_(width), height_(height), rows_(std::size_t(width) * screen::height * channels) {
  make_spans(screen::width, width, across_, across_taps_, across_reach_);
  make_spans(screen::height, height, down_, down_taps_, down_reach_);
}

// Source rows `first_row` to `end_row` averaged across into target columns `left` to `right`.
void SmoothScale::average_across(const std::uint32_t* source, int first_row, int end_row, int left, int right) {
  for (int y = first_row; y < end_row; ++y) {
    const std::uint32_t* row = source + std::size_t(y) * screen::width;
    std::uint32_t* sums = &rows_[std::size_t(y) * width_ * channels];
    for (int x = left; x < right; ++x) {
      std::uint32_t r = 0, g = 0, b = 0;
      const Span& span = across_[x];
      for (int t = span.first_tap; t < span.first_tap + span.tap_count; ++t) {
        std::uint32_t pixel = row[across_taps_[t].source], weight = across_taps_[t].weight;
        r += (pixel >> 16 & 0xFF) * weight;
        g += (pixel >> 8 & 0xFF) * weight;
        b += (pixel & 0xFF) * weight;
      }
      sums[x * channels] = r;
      sums[x * channels + 1] = g;
      sums[x * channels + 2] = b;
    }
  }
}

// Target rows `top` to `bottom`, columns `left` to `right`, from the rows averaged across.
void SmoothScale::average_down(std::uint32_t* target, int pitch, int top, int bottom, int left, int right) const {
  // Half the divisor rounds to nearest. Weights add up to 256 on each axis, so a sum is at most
  // 255 * 65536 + 32768, which shifts down to 255 without a clamp.
  constexpr std::uint32_t half = whole * whole / 2;
  for (int y = top; y < bottom; ++y) {
    const Span& span = down_[y];
    std::uint32_t* out = target + std::ptrdiff_t(y) * pitch;
    for (int x = left; x < right; ++x) {
      std::uint32_t r = half, g = half, b = half;
      for (int t = span.first_tap; t < span.first_tap + span.tap_count; ++t) {
        const std::uint32_t* sums = &rows_[(std::size_t(down_taps_[t].source) * width_ + x) * channels];
        std::uint32_t weight = down_taps_[t].weight;
        r += sums[0] * weight;
        g += sums[1] * weight;
        b += sums[2] * weight;
      }
      out[x] = 0xFF000000 | (r >> 16) << 16 | (g >> 16) << 8 | b >> 16;
    }
  }
}

void SmoothScale::scale(const std::uint32_t* source, std::uint32_t* target, int pitch) {
  average_across(source, 0, screen::height, 0, width_);
  average_down(target, pitch, 0, height_, 0, width_);
}

pc::PictureArea SmoothScale::scale_part(const std::uint32_t* source, std::uint32_t* target, int pitch,
                                        const pc::PictureArea& part) {
  // The part must hold at least one pixel and lie inside the source. At 640 to 320, x 10 and width
  // 3 cover pixels 10 to 12, giving left 5 and right 7.
  const int left = across_reach_[std::size_t(part.x)].first;
  const int right = across_reach_[std::size_t(part.x + part.width - 1)].last + 1;
  const int top = down_reach_[std::size_t(part.y)].first;
  const int bottom = down_reach_[std::size_t(part.y + part.height - 1)].last + 1;
  // Every source row that those target rows take in, averaged across anew
  // where the target columns are: the part's and its neighbours'.
  const Span& first = down_[top];
  const Span& last = down_[bottom - 1];
  // Taps run in source order, so the outermost two bound the rows needed. At 480 to 320, a change
  // in row 2 alone rewrites target row 1, which also takes in half of source row 1.
  average_across(source, down_taps_[first.first_tap].source, down_taps_[last.first_tap + last.tap_count - 1].source + 1,
                 left, right);
  average_down(target, pitch, top, bottom, left, right);
  return {left, top, right - left, bottom - top};
}

}  // namespace saver
