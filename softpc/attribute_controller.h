// SPDX-License-Identifier: MIT
// VGA attribute controller at 3C0h: one port for index and data, told apart
// by a flip-flop that a read of input status 1 resets to "index".
#pragma once

#include <cstdint>

#include "platform/vga_regs.h"

namespace pc {

struct AttributeController {
  bool expects_data = false;  // the flip-flop
  std::uint8_t index = 0;     // bits 0-4 register, bit 5 palette enable
  std::uint8_t registers[vga::attr_register_count] = {};

  // While bit 5 of the last index is clear the screen shows no picture.
  bool picture_enabled() const { return index & vga::attr_palette_enable; }

  void reset_flip_flop() { expects_data = false; }

  void write(std::uint8_t value) {
    if (!expects_data) {
      index = value & (vga::attr_index_mask | vga::attr_palette_enable);
    } else {
      std::uint8_t reg = index & vga::attr_index_mask;
      if (reg < vga::attr_register_count) registers[reg] = value;
    }
    expects_data = !expects_data;
  }

  std::uint8_t read_data() const {
    std::uint8_t reg = index & vga::attr_index_mask;
    return reg < vga::attr_register_count ? registers[reg] : 0;
  }

  // The DAC entry that a pixel's 4-bit colour value shows.
  std::uint8_t dac_index(std::uint8_t colour) const;

  void set_mode_defaults();
};

}  // namespace pc
