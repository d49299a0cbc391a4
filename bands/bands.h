// SPDX-License-Identifier: MIT
// The three rippling bands in bit-plane 3, the effect plane.
#pragma once

#include <cstdint>

namespace advert {

// Anchor bytes of the four edges within a row.
inline constexpr std::uint16_t left_band_anchor = 0;
inline constexpr std::uint16_t right_band_anchor = 78;
inline constexpr std::uint16_t centre_left_anchor = 39;
inline constexpr std::uint16_t centre_right_anchor = 41;

// Shifts that scale the summed waves to the bands' widths.
inline constexpr unsigned side_band_shift = 2;    // widths 1-161
inline constexpr unsigned centre_band_shift = 3;  // widths 0-80

// Second phase pair of the centre band: phase A in the upper half, phase B in
// the lower. draw_bands stores it right before the centre pass, which steps
// it row by row; outside the pass its value means nothing.
extern std::uint32_t centre_pair;

// Width of an edge from a sine phase and a cosine phase.
std::uint16_t band_width(std::uint16_t sine_phase, std::uint16_t cosine_phase, unsigned shift);

// Edge forms. `anchor_offset` is the offset of the anchor byte in the plane.
// grow_right_edge covers `width` pixels from the left side of the anchor byte;
// grow_left_edge covers `width` pixels left of the anchor byte and the byte itself.
void grow_right_edge(std::uint16_t anchor_offset, std::uint16_t width);
void grow_left_edge(std::uint16_t anchor_offset, std::uint16_t width);

// Clears the plane and lays the start-up bands; only plane 3 must be enabled.
void prepare_effect_plane();

// One frame's bands for the phases A and B: the left band, the right band,
// then the centre band, each pass over all rows. The phases stay unchanged.
void draw_bands(std::uint16_t phase_a, std::uint16_t phase_b);

}  // namespace advert
