// SPDX-License-Identifier: MIT
// The colour scheme: shades of red for background, text, bands and text over a band.
#pragma once

#include <cstdint>

namespace advert {

inline constexpr int palette_colours = 16;

// Red, green, blue of DAC entries 0-15, 6 bits each.
extern const std::uint8_t palette[palette_colours * 3];

// Maps colour value i to DAC entry i and loads the DAC from `palette`.
void set_palette();

}  // namespace advert
