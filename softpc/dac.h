// SPDX-License-Identifier: MIT
// VGA DAC: 256 entries of 6-bit red, green and blue, written through 3C8h
// (first entry) and 3C9h (components, red first, auto-incrementing).
#pragma once

#include <cstdint>

#include "platform/vga_regs.h"

namespace pc {

struct Rgb6 {
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct Dac {
  Rgb6 entries[vga::dac_entries] = {};
  std::uint8_t write_index = 0;
  std::uint8_t read_index = 0;
  std::uint8_t write_component = 0;  // 0 red, 1 green, 2 blue
  std::uint8_t read_component = 0;
  std::uint8_t pending[3] = {};  // an entry takes effect once all three arrive

  void set_write_index(std::uint8_t value) {
    write_index = value;
    write_component = 0;
  }
  void set_read_index(std::uint8_t value) {
    read_index = value;
    read_component = 0;
  }
  void write_data(std::uint8_t value);
  std::uint8_t read_data();

  void set_mode_defaults();
};

}  // namespace pc
