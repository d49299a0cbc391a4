// Where the 640x480 picture stands in a window's drawable area of a given
// size in pixels: scaled by the largest whole multiple that fits, centred,
// with black bars around it. Never smaller than the picture itself: in an
// area too small for it (a window manager that ignores the window's minimum
// size) its middle shows, cut at the edges.
#pragma once

#include <algorithm>

#include "platform/screen.h"

namespace windowed {

struct PictureRect {
  int x, y, width, height;
  bool operator==(const PictureRect&) const = default;
};

inline PictureRect picture_rect(int output_width, int output_height) {
  int scale = std::max(1, std::min(output_width / screen::width, output_height / screen::height));
  int width = screen::width * scale, height = screen::height * scale;
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

}  // namespace windowed
