// SPDX-License-Identifier: MIT
#include "dressing/palette.h"

#include "platform/platform.h"
#include "platform/vga_regs.h"

namespace advert {

const std::uint8_t palette[palette_colours * 3] = {
    10, 0,  0,   // 0: background
    40, 27, 26,  // 1
    40, 13, 13,  // 2
    40, 38, 36,  // 3
    40, 19, 47,  // 4
    40, 27, 56,  // 5
    0,  13, 43,  // 6
    60, 30, 30,  // 7: message text
    40, 15, 15,  // 8: bands
    0,  0,  0,   // 9
    0,  0,  0,   // 10
    0,  0,  0,   // 11
    0,  0,  0,   // 12
    0,  0,  0,   // 13
    0,  0,  0,   // 14
    0,  0,  0,   // 15: message text over a band
};

void set_palette() {
  // Index writes with bit 5 clear blank the screen while the map is rewritten.
  for (std::uint8_t i = 0; i < vga::attr_palette_registers; ++i) {
    platform::in8(vga::input_status_1_port);  // the next write to 3C0h is an index
    platform::out8(vga::attr_port, i);
    platform::out8(vga::attr_port, i);
  }
  platform::out8(vga::attr_port, vga::attr_palette_enable);

  platform::out8(vga::dac_write_index_port, 0);
  for (std::uint8_t component : palette) platform::out8(vga::dac_data_port, component);
}

}  // namespace advert
