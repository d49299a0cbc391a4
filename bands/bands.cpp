#include "bands/bands.h"

#include "bands/tables.h"
#include "platform/platform.h"
#include "platform/program_data.h"
#include "platform/screen.h"

namespace advert {

ADVERT_PROGRAM_DATA std::uint32_t centre_pair = 0;

// The per-row work is written for a 16-bit processor: 16-bit unsigned values,
// the row's offset as the loop variable, and nothing the compiler would have
// to widen or wrap.

namespace {

// Bits 1-10 of a phase pick the entry; 2048 phase units make one period.
// Masked in place they are the entry's byte offset in sine_table, so that a
// lookup takes no shift.
constexpr std::uint16_t entry_offset_mask = (sine_period - 1) * sizeof(std::int16_t);
constexpr std::uint16_t cosine_offset = sine_period / 4 * sizeof(std::int16_t);

inline std::int16_t entry_at(std::uint16_t byte_offset) {
  const unsigned char* entries = reinterpret_cast<const unsigned char*>(sine_table.entries);
  return *reinterpret_cast<const std::int16_t*>(entries + byte_offset);
}

inline std::int16_t sine_of(std::uint16_t phase) { return entry_at(phase & entry_offset_mask); }

inline std::int16_t cosine_of(std::uint16_t phase) {
  return entry_at(static_cast<std::uint16_t>((phase & entry_offset_mask) + cosine_offset));
}

// Both summands are offset by 260 so that every intermediate value is
// non-negative and the shifts are plain divisions. 260 is a multiple of 4, so
// (sine + 260) >> 2 is (sine >> 2) + 65: one offset covers both.
constexpr std::uint16_t width_offset = 260 / 4 + 260;

inline std::uint16_t width_from(std::int16_t sine, std::int16_t cosine, unsigned shift) {
  std::uint16_t sum = static_cast<std::uint16_t>(static_cast<std::uint16_t>(sine >> 2) + cosine + width_offset);
  return static_cast<std::uint16_t>(sum >> shift);
}

// Rewrites the three bytes around the edge: the last full byte, the partial
// byte, and the byte beyond, which clears what a wider edge left last frame.
// Inlined into the passes whatever the optimiser's size estimate says.
[[gnu::always_inline]] inline void right_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t full_bytes = width >> 3;
  std::uint16_t edge = anchor_offset + full_bytes;
  if (full_bytes != 0) platform::store8(edge - 1, 0xFF);
  platform::store8(edge, left_masks[width]);
  platform::store8(edge + 1, 0x00);
}

[[gnu::always_inline]] inline void left_edge(std::uint16_t anchor_offset, std::uint16_t width) {
  std::uint16_t edge = anchor_offset - (width >> 3);
  platform::store8(edge - 2, 0x00);
  platform::store8(edge - 1, right_masks[width]);
  platform::store8(edge, 0xFF);
}

}  // namespace

std::uint16_t band_width(std::uint16_t sine_phase, std::uint16_t cosine_phase, unsigned shift) {
  return width_from(sine_of(sine_phase), cosine_of(cosine_phase), shift);
}

void grow_right_edge(std::uint16_t anchor_offset, std::uint16_t width) { right_edge(anchor_offset, width); }

void grow_left_edge(std::uint16_t anchor_offset, std::uint16_t width) { left_edge(anchor_offset, width); }

void prepare_effect_plane() {
  for (std::uint16_t offset = 0; offset < screen::plane_bytes; offset += 4) platform::store32(offset, 0);
  for (std::uint16_t row = 0; row < screen::plane_bytes; row += screen::plane_row_bytes) {
    platform::store32(row + 0, 0xFFFFFFFF);
    platform::store32(row + 36, 0xFFFFFFFF);
    platform::store32(row + 40, 0xFFFFFFFF);
    platform::store32(row + 76, 0xFFFFFFFF);
  }
}

// Each pass keeps two running phases: it reads the sine entry, steps both
// phases, then reads the cosine entry, so the cosine of row r is that of r + 1.
//
// The passes stay out of line, so that each has all the registers for its
// running values rather than sharing them with the frame loop's.
[[gnu::noinline]] void draw_left_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase -= 9;
    cosine_phase += 4;
    right_edge(row + left_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

[[gnu::noinline]] void draw_right_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase += 9;
    cosine_phase -= 4;
    left_edge(row + right_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

// The left edge runs on the phases passed in; the right edge on centre_pair,
// with the roles of A and B swapped. The pair is stepped in a register and
// stored back once the pass is done: nothing reads it meanwhile. Its upper
// half steps as part of the 32-bit word, where a carry out falls off the top;
// left as a 16-bit value it would step by 7 like the left edge's cosine
// phase, and the compiler would derive one from the other through a
// difference kept on the stack.
[[gnu::noinline]] void draw_centre_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  constexpr std::uint32_t pair_sine_step = 7u << 16;
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  std::uint32_t pair = centre_pair;
  std::uint16_t pair_cosine_phase = static_cast<std::uint16_t>(pair);
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    sine_phase -= 11;
    cosine_phase += 7;
    left_edge(row + centre_left_anchor, width_from(sine, cosine_of(cosine_phase), centre_band_shift));

    std::int16_t pair_sine = sine_of(static_cast<std::uint16_t>(pair >> 16));
    pair += pair_sine_step;
    pair_cosine_phase += 3;
    right_edge(row + centre_right_anchor, width_from(pair_sine, cosine_of(pair_cosine_phase), centre_band_shift));
  }
  centre_pair = (pair & 0xFFFF0000) | pair_cosine_phase;
}

}  // namespace advert
