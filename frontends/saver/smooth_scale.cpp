/*
 * Averages a full-screen picture down to a smaller one in two passes, with integer weights worked
 * out once at construction. The constructor turns each axis into spans, one per target pixel, that
 * index runs in a flat list of taps. scale() then averages every source row across into rows_ and
 * combines those rows down into the target. The sums between the passes stay unrounded, so colours
 * are rounded only once. rows_ is overwritten by each call, so one object cannot serve two calls
 * at the same time.
 */
#include "frontends/saver/smooth_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/screen.h"

namespace saver {

namespace {
constexpr std::uint32_t whole = 256;
constexpr int channels = 3;
}  // namespace

void SmoothScale::make_spans(int source_size, int target_size, std::vector<Span>& spans, std::vector<Tap>& taps) {
  const double step = double(source_size) / target_size;
  for (int i = 0; i < target_size; ++i) {
    double from = i * step, to = (i + 1) * step;
    Span span{int(taps.size()), 0};
    std::uint32_t given = 0;
    std::size_t largest = taps.size();
    // The bound on source_size matters when floating-point error puts the last `to` just past the
    // edge. Going from 640 to 480, a step is 4/3, so target pixel 0 takes 192/256 of source 0 and
    // 64/256 of source 1.
    for (int s = int(from); s < source_size && s < to; ++s) {
      double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
      auto weight = static_cast<std::uint32_t>(std::lround(overlap / step * whole));
      if (weight == 0) continue;
      // taps.size() stands for "none yet". The strict comparison leaves a tie with the earlier
      // pixel: three equal shares round to 85 each, and the first becomes 86. An overshoot is
      // taken off the same way, through unsigned wraparound.
      if (largest == taps.size() || weight > taps[largest].weight) largest = taps.size();
      taps.push_back({s, weight});
      given += weight;
      ++span.tap_count;
    }
    // Rounding's leftover goes to the pixel with the largest share.
    taps[largest].weight += whole - given;
    spans.push_back(span);
  }
}

SmoothScale::SmoothScale(int width, int height)
    : width_(width), height_(height), rows_(std::size_t(width) * screen::height * channels) {
  make_spans(screen::width, width, across_, across_taps_);
  make_spans(screen::height, height, down_, down_taps_);
}

void SmoothScale::scale(const std::uint32_t* source, std::uint32_t* target, int pitch) {
  for (int y = 0; y < screen::height; ++y) {
    const std::uint32_t* row = source + std::size_t(y) * screen::width;
    std::uint32_t* sums = &rows_[std::size_t(y) * width_ * channels];
    for (int x = 0; x < width_; ++x) {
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
  // Both weights add up to 256, so a finished sum is the colour times 65536. Starting from half of
  // that makes the shift by 16 round to nearest, and 255 * 65536 plus the half still fits 32 bits.
  constexpr std::uint32_t half = whole * whole / 2;
  for (int y = 0; y < height_; ++y) {
    const Span& span = down_[y];
    std::uint32_t* out = target + std::ptrdiff_t(y) * pitch;
    for (int x = 0; x < width_; ++x) {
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

}  // namespace saver
