// The 640x480 picture scaled down smoothly: each pixel of the smaller
// picture is the average of the part of the picture it covers (a box
// filter, taken across and then down).
#pragma once

#include <cstdint>
#include <vector>

namespace saver {

class SmoothScale {
 public:
  // To `width` x `height`, each at most the picture's own.
  SmoothScale(int width, int height);

  // `source`: 640x480 pixels 0xAARRGGBB, row by row; `target`: the smaller
  // picture's top-left pixel, `pitch` pixels between its rows.
  void scale(const std::uint32_t* source, std::uint32_t* target, int pitch);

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
  static void make_spans(int source_size, int target_size, std::vector<Span>& spans, std::vector<Tap>& taps);

  int width_, height_;
  std::vector<Span> across_, down_;
  std::vector<Tap> across_taps_, down_taps_;
  // One row of the source averaged across: red, green and blue sums a pixel.
  std::vector<std::uint32_t> rows_;
};

}  // namespace saver
