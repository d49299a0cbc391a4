// The 4-bit colour values of eight pixels from the four plane bytes that
// hold them, for the scan-outs.
#pragma once

#include <cstdint>

namespace pc {

namespace detail {
// A plane byte spread over eight nibbles, pixel i (bit 7 - i) into bit 4i.
struct NibbleSpread {
  std::uint32_t of[256];
  constexpr NibbleSpread() : of{} {
    for (int byte = 0; byte < 256; ++byte)
      for (int pixel = 0; pixel < 8; ++pixel)
        if (byte & (0x80 >> pixel)) of[byte] |= 1u << (4 * pixel);
  }
};
inline constexpr NibbleSpread nibble_spread;
}  // namespace detail

// Nibble i holds the colour value of pixel i (the leftmost is pixel 0).
inline std::uint32_t pixel_values(std::uint8_t plane0, std::uint8_t plane1, std::uint8_t plane2, std::uint8_t plane3) {
  const auto& spread = detail::nibble_spread.of;
  return spread[plane0] | spread[plane1] << 1 | spread[plane2] << 2 | spread[plane3] << 3;
}

}  // namespace pc
