#include "bands/bands.h"

#include "bands/tables.h"
#include "platform/platform.h"

std::uint32_t centre_pair = 0;

namespace {

// Bits 1-10 of a phase pick the entry; 2048 phase units make one period.
inline std::int16_t sine_of(std::uint16_t phase) {
  return sine_table[(phase >> 1) & (sine_period - 1)];
}

inline std::int16_t cosine_of(std::uint16_t phase) {
  return sine_table[((phase >> 1) & (sine_period - 1)) + sine_period / 4];
}

// Both summands are offset by 260 so that every intermediate value is
// non-negative and the shifts are plain divisions.
inline std::uint16_t width_from(std::int16_t sine, std::int16_t cosine, unsigned shift) {
  return static_cast<std::uint16_t>(((((sine + 260) >> 2) + cosine + 260) >> shift));
}

}  // namespace

std::uint16_t band_width(std::uint16_t sine_phase, std::uint16_t cosine_phase, unsigned shift) {
  return width_from(sine_of(sine_phase), cosine_of(cosine_phase), shift);
}

// Rewrites the three bytes around the edge: the last full byte, the partial
// byte, and the byte beyond, which clears what a wider edge left last frame.
void grow_right_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t edge = anchor_offset + (width >> 3);
  if (edge != anchor_offset) platform::store8(edge - 1, 0xFF);
  platform::store8(edge, left_masks[width]);
  platform::store8(edge + 1, 0x00);
}

void grow_left_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t edge = anchor_offset - (width >> 3);
  platform::store8(edge - 2, 0x00);
  platform::store8(edge - 1, right_masks[width]);
  platform::store8(edge, 0xFF);
}

void prepare_effect_plane() {
  for (std::uint16_t offset = 0; offset < plane_bytes; offset += 4)
    platform::store32(offset, 0);
  for (std::uint16_t row = 0; row < plane_bytes; row += row_bytes) {
    platform::store32(row + 0, 0xFFFFFFFF);
    platform::store32(row + 36, 0xFFFFFFFF);
    platform::store32(row + 40, 0xFFFFFFFF);
    platform::store32(row + 76, 0xFFFFFFFF);
  }
}

// Each pass keeps two running phases: it reads the sine entry, steps both
// phases, then reads the cosine entry, so the cosine of row r is that of r + 1.
void draw_left_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row < plane_bytes; row += row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase -= 9;
    cosine_phase += 4;
    grow_right_edge(row + left_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

void draw_right_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row < plane_bytes; row += row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase += 9;
    cosine_phase -= 4;
    grow_left_edge(row + right_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

// The left edge runs on the phases passed in; the right edge on centre_pair,
// with the roles of A and B swapped.
void draw_centre_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row < plane_bytes; row += row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase -= 11;
    cosine_phase += 7;
    grow_left_edge(row + centre_left_anchor, width_from(sine, cosine_of(cosine_phase), centre_band_shift));

    std::uint16_t pair_sine_phase = static_cast<std::uint16_t>(centre_pair >> 16);
    std::uint16_t pair_cosine_phase = static_cast<std::uint16_t>(centre_pair);
    std::int16_t pair_sine = sine_of(pair_sine_phase);
    pair_sine_phase += 7;
    pair_cosine_phase += 3;
    centre_pair = static_cast<std::uint32_t>(pair_sine_phase) << 16 | pair_cosine_phase;
    grow_right_edge(row + centre_right_anchor,
                    width_from(pair_sine, cosine_of(pair_cosine_phase), centre_band_shift));
  }
}
