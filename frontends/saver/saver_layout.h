// Where the 640x480 picture stands in a screen saver's target (the root
// window, or a window the daemon made) of a given size in pixels: as in a
// window, at the largest whole multiple that fits, centred on black; in a
// target smaller than the picture (a preview in the settings dialog) it is
// scaled down smoothly to fit, as the web page does, rather than cut.
#pragma once

#include <algorithm>
#include <cmath>

#include "frontends/window/window_layout.h"
#include "platform/screen.h"

namespace saver {

struct Placement {
  windowed::PictureRect rect;
  // Whole multiples, nearest-neighbour; otherwise smaller than 640x480.
  bool whole_scale;
};

inline Placement place_picture(int target_width, int target_height) {
  if (target_width >= screen::width && target_height >= screen::height)
    return {windowed::picture_rect(target_width, target_height), true};
  double scale = std::min(double(target_width) / screen::width, double(target_height) / screen::height);
  int width = std::max(1, int(std::lround(screen::width * scale)));
  int height = std::max(1, int(std::lround(screen::height * scale)));
  return {{(target_width - width) / 2, (target_height - height) / 2, width, height}, false};
}

}  // namespace saver
