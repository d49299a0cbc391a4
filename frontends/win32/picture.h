// SPDX-License-Identifier: MIT
// The software PC's screen as GDI draws it: an 8-bit device-independent
// bitmap of the pixel values with the 16 colours as its palette, stretched
// by whole multiples onto a window's drawable area and centred between
// black bars; onto an area smaller than the screen, scaled down smoothly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "softpc/machine.h"

namespace win32 {

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Takes the machine's screen as it stands.
  void update(const pc::Machine& machine);
  // Draws the last screen taken (black before the first) onto `dc`, whose
  // drawable area is `width` x `height` pixels.
  void draw(void* dc, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace win32
