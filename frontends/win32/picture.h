// SPDX-License-Identifier: MIT
// The software PC's screen as GDI draws it: the picture kept from one frame
// to the next (pc::ScanOutCache), scaled by whole multiples onto a window's
// drawable area and centred between black bars, or onto an area smaller
// than the screen scaled down smoothly; each frame only the parts that
// changed are converted and scaled.
#pragma once

#include <memory>

#include "softpc/machine.h"

namespace win32 {

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Takes the machine's screen as it stands and draws it onto `dc`, whose
  // drawable area is `width` x `height` pixels. Without a `dc` (a window not
  // shown) it only takes the screen, for the next draw.
  void present(const pc::Machine& machine, void* dc, int width, int height);
  // Draws all of the last screen taken (black before the first) onto `dc`,
  // as a window asks to be painted.
  void draw(void* dc, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace win32
