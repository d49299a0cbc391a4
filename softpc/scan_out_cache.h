// SPDX-License-Identifier: MIT
// The scan-out drawn into a picture that is kept from one frame to the next:
// only the plane bytes that changed since the last drawing, as the video
// memory marks them, or all of them when the colours changed, are turned
// into pixels again, and the parts of the picture that changed are reported, so
// that only those need to reach the screen. The band animation rewrites a
// few bytes a row each frame, so this costs a fraction of a full scan-out.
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

// A part of the 640x480 picture, in its own pixels (before any scaling).
struct PictureArea {
  int x, y, width, height;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

class ScanOutCache {
 public:
  // Brings `target` to the machine's picture, 0xAARRGGBB pixels as scan_out
  // gives them, and clears the machine's change marks: this is their one
  // reader. `target` must hold the last picture drawn from the same machine
  // unless forget() was called since. Returns the parts of the picture that
  // may have changed, every changed pixel in at least one of them:
  // nearby changes are joined where one larger part costs less to send than
  // several (the whole picture when it was redrawn whole).
  const std::vector<PictureArea>& draw(const Machine& machine, const ScanOutTarget& target);
  // The next drawing redoes the whole picture.
  void forget() { filled_ = false; }

 private:
  // A part being gathered, in plane bytes across and rows down.
  struct Box {
    int left, right, top, bottom;  // right and bottom exclusive
    int marked;                    // how many of its bytes changed
    int area() const { return (right - left) * (bottom - top); }
  };
  void add_span(int top, int bottom, int left, int right);
  void close_boxes_before(int row);
  void join_boxes();

  ColourTable colours_{};
  bool filled_ = false;
  const Machine* drawn_from_ = nullptr;
  int part_cost_ = 0;  // at the target's scale
  std::vector<Box> open_, closed_;
  std::vector<PictureArea> changed_;
};

}  // namespace pc
