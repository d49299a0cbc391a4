// SPDX-License-Identifier: MIT
// An application icon from a picture of the advertisement: the picture's
// centred square, scaled down.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// The centred square of a `width` x `height` picture of 0xAARRGGBB pixels,
// row by row, scaled down to `size` x `size` by averaging the area that each
// icon pixel covers; opaque. Requires 1 <= size <= min(width, height).
std::vector<std::uint32_t> square(const std::vector<std::uint32_t>& picture, int width, int height, int size);

}  // namespace icon
