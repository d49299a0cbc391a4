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

  void home() { row = column = 0; }
  // One character as the teletype takes it: CR, LF, BS and BEL act, the rest print.
  void put(std::uint8_t character, VideoMemory& memory);

 private:
  void draw_glyph(std::uint8_t character, VideoMemory& memory) const;
  void line_feed(VideoMemory& memory);
  static void scroll_up(VideoMemory& memory);
};

}  // namespace pc
