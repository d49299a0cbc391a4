#include "softpc/scan_out_cache.h"

#include <bit>
#include <cstring>

#include "softpc/pixel_squares.h"
#include "softpc/pixel_values.h"

namespace pc {

namespace {

constexpr int word_bytes = 8;
static_assert(screen::plane_bytes % word_bytes == 0);
static_assert(std::endian::native == std::endian::little, "byte i of a word is the byte at offset i");

}  // namespace

ScanOutCache::ScanOutCache() : planes_(static_cast<std::size_t>(screen::plane_count) * screen::plane_bytes) {}

void ScanOutCache::convert(int offset, const ScanOutTarget& target) const {
  std::uint32_t values =
      pixel_values(planes_[offset], planes_[screen::plane_bytes + offset], planes_[2 * screen::plane_bytes + offset],
                   planes_[3 * screen::plane_bytes + offset]);
  int y = offset / screen::plane_row_bytes;
  int x = offset % screen::plane_row_bytes * screen::pixels_per_byte;
  const int scale = target.scale;
  std::uint32_t* row = target.origin + static_cast<std::ptrdiff_t>(y) * scale * target.pitch + x * scale;
  draw_squares(
      screen::pixels_per_byte, scale, [&](int pixel) { return colours_[values >> (4 * pixel) & 0xF]; }, row,
      target.pitch);
}

void ScanOutCache::draw(const Machine& machine, const ScanOutTarget& target) {
  ColourTable colours = machine.colour_table();
  if (target.rgba_bytes)
    for (std::uint32_t& c : colours) c = (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
  bool redo_all = !filled_ || colours != colours_;
  colours_ = colours;
  filled_ = true;
  // Word by word across the planes; a differing word has its changed bytes redone.
  for (int start = 0; start < screen::plane_bytes; start += word_bytes) {
    std::uint64_t now[screen::plane_count];
    std::uint64_t differ = 0;
    for (int k = 0; k < screen::plane_count; ++k) {
      std::uint64_t kept;
      std::memcpy(&kept, &planes_[static_cast<std::size_t>(k) * screen::plane_bytes + start], word_bytes);
      std::memcpy(&now[k], &machine.memory.planes[k][start], word_bytes);
      differ |= kept ^ now[k];
    }
    if (!differ && !redo_all) continue;
    for (int k = 0; k < screen::plane_count; ++k)
      std::memcpy(&planes_[static_cast<std::size_t>(k) * screen::plane_bytes + start], &now[k], word_bytes);
    for (int i = 0; i < word_bytes; ++i)
      if (redo_all || (differ >> (8 * i) & 0xFF)) convert(start + i, target);
  }
}

}  // namespace pc
