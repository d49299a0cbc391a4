// SPDX-License-Identifier: MIT
#include "frontends/win32/pointer_moves.h"

#include <cstdlib>

namespace win32 {

// Measures from the first position, so slow drift adds up: from 100, 103 stays, 104 ends.
bool PointerMoves::ends(int x, int y) {
  if (!origin_) {
    origin_ = Point{x, y};
    return false;
  }
  return std::abs(x - origin_->x) > still_pixels || std::abs(y - origin_->y) > still_pixels;
}

}  // namespace win32
