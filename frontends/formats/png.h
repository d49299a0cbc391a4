// SPDX-License-Identifier: MIT
// Stills as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

// width x height 0xAARRGGBB pixels as an RGB PNG, each pixel drawn as a
// scale x scale square, all or nothing like atomic_file::AtomicFile. Throws atomic_file::WriteError.
void write_png(const std::string& path, const std::uint32_t* pixels, int width, int height, int scale = 1);

}  // namespace formats
