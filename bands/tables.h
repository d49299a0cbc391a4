// SPDX-License-Identifier: MIT
// Fixed tables of the band animation, built by the compiler and stored with
// the program: nothing is computed when it runs.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace advert {

inline constexpr int sine_period = 1024;
// A phase picks entry (phase >> 1) mod sine_period: 2048 phase units make
// one period.
inline constexpr int phase_units_per_entry = 2;
inline constexpr int phase_period = sine_period * phase_units_per_entry;
inline constexpr int sine_entries = sine_period + sine_period / 4;  // a quarter more, for cosines
inline constexpr int mask_entries = screen::width;                  // one per pixel column of a row

template <typename T, int N>
struct Table {
  T entries[N];
  constexpr T operator[](int i) const { return entries[i]; }
};

// Entry i = round(256 * sin(2 pi i / 1024)); entries 1024-1279 repeat 0-255,
// so a cosine is entry j + 256 without wrapping.
extern const Table<std::int16_t, sine_entries> sine_table;
// Entry i covers the leftmost (i mod 8) pixels of a byte (bit 7 is leftmost).
extern const Table<std::uint8_t, mask_entries> left_masks;
// Entry i covers the rightmost (i mod 8) pixels of a byte.
extern const Table<std::uint8_t, mask_entries> right_masks;

}  // namespace advert
