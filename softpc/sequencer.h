// SPDX-License-Identifier: MIT
// VGA sequencer: index/data pair at 3C4h/3C5h. Only the Map Mask affects
// this model: it picks the planes that CPU stores reach.
#pragma once

#include <cstdint>

#include "platform/vga_regs.h"

namespace pc {

struct Sequencer {
  std::uint8_t index = 0;
  std::uint8_t registers[vga::seq_register_count] = {vga::reset_running, vga::clocking_8_dots, vga::map_mask_all_planes,
                                                     vga::char_maps_first, vga::memory_planar};

  std::uint8_t map_mask() const { return registers[vga::seq_map_mask] & vga::map_mask_all_planes; }

  void write_index(std::uint8_t value) { index = value; }
  void write_data(std::uint8_t value) {
    if (index < vga::seq_register_count) registers[index] = value;
  }
  std::uint8_t read_data() const { return index < vga::seq_register_count ? registers[index] : 0xFF; }
};

}  // namespace pc
