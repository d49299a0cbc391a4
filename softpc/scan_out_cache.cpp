#include "softpc/scan_out_cache.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "softpc/pixel_squares.h"
#include "softpc/pixel_values.h"

namespace pc {

namespace {

constexpr int word_bytes = 8;
static_assert(screen::plane_bytes % word_bytes == 0);
static_assert(std::endian::native == std::endian::little, "byte i of a word is the byte at offset i");

#if defined(__SSE2__)
constexpr std::uintptr_t cache_line = 64;

// At scale 2 a plane byte is 16 pixels, one whole cache line a row where the
// rows start on a line. The picture is for another process to read (an X
// server's copy of shared memory), which takes the lines out of this
// processor's cache every frame: reading each back in before overwriting it
// would cost more than the drawing, so the lines are stored past the cache.
bool streams_lines(const std::uint32_t* row, std::ptrdiff_t pitch) {
  return reinterpret_cast<std::uintptr_t>(row) % cache_line == 0 &&
         static_cast<std::uintptr_t>(pitch) * sizeof(std::uint32_t) % cache_line == 0;
}

void stream_double_row(const std::uint32_t (&colours)[8], std::uint32_t* row) {
  auto* line = reinterpret_cast<__m128i*>(row);
  for (int pair = 0; pair < 4; ++pair) {
    int a = static_cast<int>(colours[2 * pair]), b = static_cast<int>(colours[2 * pair + 1]);
    _mm_stream_si128(line + pair, _mm_set_epi32(b, b, a, a));
  }
}
#endif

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
#if defined(__SSE2__)
  if (scale == 2 && streams_lines(row, target.pitch)) {
    std::uint32_t colours[screen::pixels_per_byte];
    for (int pixel = 0; pixel < screen::pixels_per_byte; ++pixel)
      colours[pixel] = colours_[values >> (4 * pixel) & 0xF];
    stream_double_row(colours, row);
    stream_double_row(colours, row + target.pitch);
    return;
  }
#endif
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
#if defined(__SSE2__)
  // Lines stored past the cache are in memory before the picture is handed on.
  _mm_sfence();
#endif
}

}  // namespace pc
