// SPDX-License-Identifier: MIT
// The three passes of a frame, which draw_bands runs in order. Each target
// defines them once: bands/passes.cpp for the hosted program,
// bands/passes_386.cpp for ADVERT.COM.
#pragma once

#include <cstdint>

namespace advert {

// Each pass walks the rows top to bottom on running copies of the phases A
// and B and leaves A and B as they are.
void draw_left_band(std::uint16_t phase_a, std::uint16_t phase_b);
void draw_right_band(std::uint16_t phase_a, std::uint16_t phase_b);
// The left edge runs on A and B; the right edge on centre_pair, which must
// hold A in its upper and B in its lower half on entry (draw_bands stores it).
void draw_centre_band(std::uint16_t phase_a, std::uint16_t phase_b);

}  // namespace advert
