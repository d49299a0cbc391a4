// SPDX-License-Identifier: MIT
// When the pointer's movement ends the full-screen screen saver: Windows
// sends a mouse-move message as the window appears, whether the pointer
// moved or not, and a mouse on a desk jitters by a pixel or two; neither
// ends it. Free of windows.h, so that it can be checked on any host.
#pragma once

#include <optional>

namespace win32 {

class PointerMoves {
 public:
  // Moves of at most this many pixels, across or down, from where the
  // pointer was first seen do not count.
  static constexpr int still_pixels = 3;

  // The pointer seen at `x`, `y` (screen pixels): whether it has now moved
  // far enough to end the screen saver. The first position seen is where it stands.
  bool ends(int x, int y);

 private:
  struct Point {
    int x, y;
  };
  std::optional<Point> origin_;
};

}  // namespace win32
