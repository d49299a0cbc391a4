// SPDX-License-Identifier: MIT
// ADVERT.COM as this build made it, embedded in advert-export, and where its
// message lies in the image. Both are found at build time (dos_image_gen.cpp);
// a build without ADVERT.COM embeds no program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

struct DosImage {
  std::span<const std::uint8_t> bytes;  // the whole file; empty: this build has no DOS program
  std::size_t message_offset = 0;       // the message's first byte in the file
};

DosImage embedded_dos_image();

}  // namespace formats
