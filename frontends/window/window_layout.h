// Where the 640x480 picture stands in a window's drawable area of a given
// size in pixels: scaled by the largest whole multiple that fits, centred,
// with black bars around it.
#pragma once

#include <algorithm>

#include "platform/screen.h"

namespace pc {

struct PictureRect {
  int x, y, width, height;
  bool operator==(const PictureRect&) const = default;
};

inline PictureRect picture_rect(int output_width, int output_height) {
  int scale = std::min(output_width / screen::width, output_height / screen::height);
  int width, height;
  if (scale >= 1) {
    width = screen::width * scale;
    height = screen::height * scale;
  } else if (output_width * screen::height <= output_height * screen::width) {
    // Smaller than the picture itself: shrink it whole, keeping 4:3.
    width = output_width;
    height = output_width * screen::height / screen::width;
  } else {
    height = output_height;
    width = output_height * screen::width / screen::height;
  }
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

}  // namespace pc
