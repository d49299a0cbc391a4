// SPDX-License-Identifier: MIT
// The BIOS teletype console of mode 12h: 80x30 cells of 8x16 pixels drawn
// straight into the planes, glyph pixels colour 7 and the rest colour 0.
#pragma once

#include <cstdint>

#include "platform/screen.h"
#include "softpc/video_memory.h"

namespace pc {

inline constexpr std::uint8_t text_colour = 0x07;

struct Console {
  int row = 0;
  int column = 0;
  // The character each cell shows, for the screen's text; blank is a space.
  std::uint8_t cells[screen::text_rows][screen::text_columns];

  Console() { clear(); }
  void home() { row = column = 0; }
  // Home, every cell blank: the empty screen after a mode switch.
  void clear();
  // One character as the teletype takes it: CR, LF, BS and BEL act, the rest print.
  void put(std::uint8_t character, VideoMemory& memory);

 private:
  void draw_glyph(std::uint8_t character, VideoMemory& memory);
  void line_feed(VideoMemory& memory);
  void scroll_up(VideoMemory& memory);
};

}  // namespace pc
