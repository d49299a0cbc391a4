// SPDX-License-Identifier: MIT
// The per-row steps of the band passes, shared by the passes of each target:
// the lookups, the width formula, the edge forms and the phase steps.
#pragma once

#include <cstdint>

#include "bands/bands.h"
#include "bands/tables.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace advert {

// Bits 1-10 of a phase pick the entry; 2048 phase units make one period.
// Masked in place they are the entry's byte offset in sine_table, so that a
// lookup takes no shift.
inline constexpr std::uint16_t entry_offset_mask = (sine_period - 1) * sizeof(std::int16_t);
static_assert(phase_units_per_entry == sizeof(std::int16_t), "a phase masked in place is its entry's byte offset");
inline constexpr std::uint16_t cosine_offset = sine_period / 4 * sizeof(std::int16_t);

// The sine's own shift in the width formula, and the one that turns a width
// in pixels into whole bytes.
inline constexpr unsigned sine_shift = 2;
inline constexpr unsigned byte_shift = 3;

// Both summands are offset by 260 so that every intermediate value is
// non-negative and the shifts are plain divisions. 260 is a multiple of 4, so
// (sine + 260) >> 2 is (sine >> 2) + 65: one offset covers both.
inline constexpr std::uint16_t width_offset = (260 >> sine_shift) + 260;

// How the two running phases of each edge step from one row to the next.
struct PhaseSteps {
  std::int16_t sine, cosine;
};
inline constexpr PhaseSteps left_band_steps{-9, 4};
inline constexpr PhaseSteps right_band_steps{9, -4};
inline constexpr PhaseSteps centre_left_steps{-11, 7};
inline constexpr PhaseSteps centre_right_steps{7, 3};

inline std::int16_t entry_at(std::uint16_t byte_offset) {
  const unsigned char* entries = reinterpret_cast<const unsigned char*>(sine_table.entries);
  return *reinterpret_cast<const std::int16_t*>(entries + byte_offset);
}

inline std::int16_t sine_of(std::uint16_t phase) { return entry_at(phase & entry_offset_mask); }

inline std::int16_t cosine_of(std::uint16_t phase) {
  return entry_at(static_cast<std::uint16_t>((phase & entry_offset_mask) + cosine_offset));
}

inline std::uint16_t width_from(std::int16_t sine, std::int16_t cosine, unsigned shift) {
  std::uint16_t sum =
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(sine >> sine_shift) + cosine + width_offset);
  return static_cast<std::uint16_t>(sum >> shift);
}

// Rewrites the three bytes around the edge: the last full byte, the partial
// byte, and the byte beyond, which clears what a wider edge left last frame.
// Inlined into the passes whatever the optimiser's size estimate says.
[[gnu::always_inline]] inline void right_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t full_bytes = width >> byte_shift;
  std::uint16_t edge = anchor_offset + full_bytes;
  if (full_bytes != 0) platform::store8(edge - 1, 0xFF);
  platform::store8(edge, left_masks[width]);
  platform::store8(edge + 1, 0x00);
}

[[gnu::always_inline]] inline void left_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t edge = anchor_offset - (width >> byte_shift);
  platform::store8(edge - 2, 0x00);
  platform::store8(edge - 1, right_masks[width]);
  platform::store8(edge, 0xFF);
}

}  // namespace advert
