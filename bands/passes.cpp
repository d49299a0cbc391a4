// SPDX-License-Identifier: MIT
// The band passes of the hosted program.
//
// The per-row work is written for a 16-bit processor: 16-bit unsigned values,
// the row's offset as the loop variable, and nothing the compiler would have
// to widen or wrap.
#include "bands/passes.h"

#include "bands/bands.h"
#include "bands/edges.h"

namespace advert {

namespace {

// A phase is a 16-bit angle: a step past either end wraps round.
inline void step(std::uint16_t& phase, std::int16_t by) { phase = static_cast<std::uint16_t>(phase + by); }

}  // namespace

// Each pass keeps two running phases: it reads the sine entry, steps both
// phases, then reads the cosine entry, so the cosine of row r is that of r + 1.
//
// The passes stay out of line, so that each has all the registers for its
// running values rather than sharing them with the frame loop's.
[[gnu::noinline]] void draw_left_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    step(sine_phase, left_band_steps.sine);
    step(cosine_phase, left_band_steps.cosine);
    right_edge(row + left_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

[[gnu::noinline]] void draw_right_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    step(sine_phase, right_band_steps.sine);
    step(cosine_phase, right_band_steps.cosine);
    left_edge(row + right_band_anchor, width_from(sine, cosine_of(cosine_phase), side_band_shift));
  }
}

// The left edge runs on the phases passed in; the right edge on centre_pair,
// with the roles of A and B swapped. The pair is stepped in a register and
// stored back once the pass is done: nothing reads it meanwhile. Its upper
// half steps as part of the 32-bit word, where a carry out falls off the top;
// left as a 16-bit value it would step like the left edge's cosine
// phase, and the compiler would derive one from the other through a
// difference kept on the stack.
[[gnu::noinline]] void draw_centre_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  constexpr std::uint32_t pair_sine_step = std::uint32_t{static_cast<std::uint16_t>(centre_right_steps.sine)} << 16;
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a;
  std::uint32_t pair = centre_pair;
  std::uint16_t pair_cosine_phase = static_cast<std::uint16_t>(pair);
  for (std::uint16_t row = 0; row != screen::plane_bytes; row += screen::plane_row_bytes) {
    std::int16_t sine = sine_of(sine_phase);
    step(sine_phase, centre_left_steps.sine);
    step(cosine_phase, centre_left_steps.cosine);
    left_edge(row + centre_left_anchor, width_from(sine, cosine_of(cosine_phase), centre_band_shift));

    std::int16_t pair_sine = sine_of(static_cast<std::uint16_t>(pair >> 16));
    pair += pair_sine_step;
    step(pair_cosine_phase, centre_right_steps.cosine);
    right_edge(row + centre_right_anchor, width_from(pair_sine, cosine_of(pair_cosine_phase), centre_band_shift));
  }
  centre_pair = (pair & 0xFFFF0000) | pair_cosine_phase;
}

}  // namespace advert
