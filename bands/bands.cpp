// SPDX-License-Identifier: MIT
#include "bands/bands.h"

#include "bands/edges.h"
#include "bands/passes.h"
#include "platform/program_data.h"

namespace advert {

// Lays solid bands once, after which each frame rewrites only the bytes around the edges, so
// prepare_effect_plane must run before the first draw_bands.
ADVERT_PROGRAM_DATA std::uint32_t centre_pair = 0;

// Phases 0 and 0 with shift 2 give (0 + 256 + 325) >> 2 = 145.
std::uint16_t band_width(std::uint16_t sine_phase, std::uint16_t cosine_phase, unsigned shift) {
  return width_from(sine_of(sine_phase), cosine_of(cosine_phase), shift);
}

void grow_right_edge(std::uint16_t anchor_offset, std::uint16_t width) { right_edge(anchor_offset, width); }

void grow_left_edge(std::uint16_t anchor_offset, std::uint16_t width) { left_edge(anchor_offset, width); }

void draw_bands(std::uint16_t phase_a, std::uint16_t phase_b) {
  draw_left_band(phase_a, phase_b);
  draw_right_band(phase_a, phase_b);
  // Widened before the shift, so bit 15 of phase A cannot reach a signed int's sign bit.
  centre_pair = static_cast<std::uint32_t>(phase_a) << 16 | phase_b;
  draw_centre_band(phase_a, phase_b);
}

void prepare_effect_plane() {
  for (std::uint16_t offset = 0; offset < screen::plane_bytes; offset += 4) platform::store32(offset, 0);
  // Fills bytes 0-3, 36-43 and 76-79; byte 40, for one, is not stored by the passes while the
  // right width is below 8.
  for (std::uint16_t row = 0; row < screen::plane_bytes; row += screen::plane_row_bytes) {
    platform::store32(row + 0, 0xFFFFFFFF);
    platform::store32(row + 36, 0xFFFFFFFF);
    platform::store32(row + 40, 0xFFFFFFFF);
    platform::store32(row + 76, 0xFFFFFFFF);
  }
}

}  // namespace advert
