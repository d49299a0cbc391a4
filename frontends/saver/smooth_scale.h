// SPDX-License-Identifier: MIT
// The 640x480 picture scaled down smoothly: each pixel of the smaller
// picture is the average of the part of the picture it covers (a box
// filter, taken across and then down).
#pragma once

#include <cstdint>
#include <vector>

#include "softpc/scan_out_cache.h"

namespace saver {

class SmoothScale {
 public:
  // To `width` x `height`, each at most the picture's own.
  SmoothScale(int width, int height);

  // `source`: 640x480 pixels 0xAARRGGBB, row by row; `target`: the smaller
  // picture's top-left pixel, `pitch` pixels between its rows.
  void scale(const std::uint32_t* source, std::uint32_t* target, int pitch);
  // The same where `part` of the source changed: rewrites every target
  // pixel whose average takes in a pixel of it, and returns the part of the
  // target rewritten. The rest of `target` must hold the last scaling.
  pc::PictureArea scale_part(const std::uint32_t* source, std::uint32_t* target, int pitch,
                             const pc::PictureArea& part);

 private:
  // The source pixels that one target pixel covers along one axis, and the
  // share of each, in 1/256ths that add up to 256.
  struct Tap {
    int source;
    std::uint32_t weight;
  };
  struct Span {
    int first_tap, tap_count;
  };
  // The target pixels whose average takes in a source pixel, first and last.
  struct Reach {
    int first, last;
  };
  static void make_spans(int source_size, int target_size, std::vector<Span>& spans, std::vector<Tap>& taps,
                         std::vector<Reach>& reach);
  void average_across(const std::uint32_t* source, int first_row, int end_row, int left, int right);
  void average_down(std::uint32_t* target, int pitch, int top, int bottom, int left, int right) const;

  int width_, height_;
  std::vector<Span> across_, down_;
  std::vector<Tap> across_taps_, down_taps_;
  std::vector<Reach> across_reach_, down_reach_;
  // One row of the source averaged across: red, green and blue sums a pixel.
  std::vector<std::uint32_t> rows_;
};

}  // namespace saver
