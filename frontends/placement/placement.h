// SPDX-License-Identifier: MIT
// Where the 640x480 picture stands in an area of a given size in pixels (a
// window's drawable area, a screen saver's target): scaled by the largest
// whole multiple that fits, centred, with black bars around it.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/screen.h"

namespace placement {

struct PictureRect {
  int x, y, width, height;
  bool operator==(const PictureRect&) const = default;
};

// Never smaller than the picture itself: in an area too small for it (a
// window manager that ignores the window's minimum size) its middle shows,
// cut at the edges.
inline PictureRect picture_rect(int output_width, int output_height) {
  int scale = std::max(1, std::min(output_width / screen::width, output_height / screen::height));
  int width = screen::width * scale, height = screen::height * scale;
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

struct Placement {
  PictureRect rect;
  // Whole multiples, nearest-neighbour; otherwise smaller than 640x480.
  bool whole_scale;
};

// As picture_rect, but in an area smaller than the picture (a screen
// saver's preview in the settings dialog) the picture is scaled down
// smoothly to fit, as the web page does, rather than cut.
inline Placement place_picture(int target_width, int target_height) {
  if (target_width >= screen::width && target_height >= screen::height)
    return {picture_rect(target_width, target_height), true};
  double scale = std::min(double(target_width) / screen::width, double(target_height) / screen::height);
  int width = std::max(1, int(std::lround(screen::width * scale)));
  int height = std::max(1, int(std::lround(screen::height * scale)));
  return {{(target_width - width) / 2, (target_height - height) / 2, width, height}, false};
}

}  // namespace placement
