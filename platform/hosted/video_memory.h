// VGA planar memory: four planes of 64 KiB behind segment A000h. In write
// mode 0 with set/reset off and bit mask FFh a CPU byte goes unchanged to
// every plane that the Map Mask enables.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int plane_count = 4;
inline constexpr std::size_t plane_size = 0x10000;

struct VideoMemory {
  std::uint8_t planes[plane_count][plane_size] = {};

  // When set, every CPU-stored offset is remembered, so that a test can
  // prove where the program writes.
  bool record_stores = false;
  std::bitset<plane_size> stored_offsets;

  void store8(std::uint16_t offset, std::uint8_t value, std::uint8_t map_mask) {
    // 1. Remember the address if asked to.
    if (record_stores) stored_offsets.set(offset);
    // 2. Write mode 0, replace: the byte itself reaches each enabled plane.
    for (int plane = 0; plane < plane_count; ++plane)
      if (map_mask & (1u << plane)) planes[plane][offset] = value;
  }

  void clear() {
    for (auto& plane : planes)
      for (auto& byte : plane) byte = 0;
  }
};

}  // namespace pc
