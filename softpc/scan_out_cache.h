// The scan-out drawn into a picture that is kept from one frame to the next:
// only the plane bytes that changed since the last drawing, or all of them
// when the colours changed, are turned into pixels again. The band animation
// rewrites a few bytes a row each frame, so this costs a fraction of a full
// scan-out, and nothing but the changed pixels is written.
#pragma once

#include <cstdint>
#include <vector>

#include "softpc/machine.h"

namespace pc {

// Where the picture goes: its top-left pixel, the distance between rows in
// pixels, and the whole number of times each pixel is repeated across and down.
struct ScanOutTarget {
  std::uint32_t* origin;
  int pitch;
  int scale;
  // Pixels stored as the bytes R, G, B, A (a web canvas's image data)
  // instead of 0xAARRGGBB.
  bool rgba_bytes = false;
};

class ScanOutCache {
 public:
  ScanOutCache();

  // Brings `target` to the machine's picture, 0xAARRGGBB pixels as scan_out
  // gives them. `target` must hold the last picture drawn unless forget()
  // was called since.
  void draw(const Machine& machine, const ScanOutTarget& target);
  // The next drawing redoes the whole picture.
  void forget() { filled_ = false; }

 private:
  void convert(int offset, const ScanOutTarget& target) const;

  std::vector<std::uint8_t> planes_;  // the four planes as last drawn
  ColourTable colours_{};
  bool filled_ = false;
};

}  // namespace pc
