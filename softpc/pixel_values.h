// SPDX-License-Identifier: MIT
// The 4-bit colour values of eight pixels from the four plane bytes that
// hold them, for the scan-outs and the exporter: bit 7 of a plane byte is its
// leftmost pixel, and plane k gives bit k of the value.
#pragma once

#include <cstdint>

namespace pc {

namespace detail {
// A plane byte spread out, pixel i (bit 7 - i) into bit `spacing` * i.
template <typename Word, int spacing>
struct PlaneByteSpread {
  Word of[256];
  constexpr PlaneByteSpread() : of{} {
    for (int byte = 0; byte < 256; ++byte)
      for (int pixel = 0; pixel < 8; ++pixel)
        if (byte & (0x80 >> pixel)) of[byte] |= Word{1} << (spacing * pixel);
  }
  Word values(std::uint8_t plane0, std::uint8_t plane1, std::uint8_t plane2, std::uint8_t plane3) const {
    return of[plane0] | of[plane1] << 1 | of[plane2] << 2 | of[plane3] << 3;
  }
};
inline constexpr PlaneByteSpread<std::uint32_t, 4> nibble_spread;
inline constexpr PlaneByteSpread<std::uint64_t, 8> byte_spread;
}  // namespace detail

// Nibble i holds the colour value of pixel i (the leftmost is pixel 0).
inline std::uint32_t pixel_values(std::uint8_t plane0, std::uint8_t plane1, std::uint8_t plane2, std::uint8_t plane3) {
  return detail::nibble_spread.values(plane0, plane1, plane2, plane3);
}

// Byte i holds the colour value of pixel i.
inline std::uint64_t pixel_value_bytes(std::uint8_t plane0, std::uint8_t plane1, std::uint8_t plane2,
                                       std::uint8_t plane3) {
  return detail::byte_spread.values(plane0, plane1, plane2, plane3);
}

}  // namespace pc
