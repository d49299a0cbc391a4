// SPDX-License-Identifier: MIT
#include "softpc/scan_out_cache.h"

#include <algorithm>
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
static_assert(screen::plane_row_bytes % word_bytes == 0);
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

// How changed bytes are gathered into parts, in plane bytes (8 pixels) across
// and rows down. The changed bytes of a band of rows are taken together: the
// columns where any of its rows changed, from its first changed row to its
// last. Sending a part costs a request of its own besides its pixels: about
// as much as sending this many unchanged pixels of the target with it
// (measured in an X server without a GPU, where copying pixels costs more
// than taking requests: at scale 1 the animation goes in about 30 parts a
// frame, a sixth of the picture; at scale 4 in about 115, a sixteenth).
constexpr int band_rows = 4;
constexpr int part_cost_pixels = 1024;
// A part's cost in plane bytes of the picture, at `scale`.
int part_cost_at(int scale) { return std::max(4, part_cost_pixels / (screen::pixels_per_byte * scale * scale)); }
// Changed columns this close together go in one span.
constexpr int span_gap = 2;
// Changes scattered into more parts than this are sent as the one part around them all.
constexpr std::size_t most_parts = 256;
static_assert(screen::height % band_rows == 0);

// Bit i set where byte i of `word` is not zero.
unsigned nonzero_bytes(std::uint64_t word) {
  word |= word >> 4;
  word |= word >> 2;
  word |= word >> 1;
  word &= 0x0101010101010101;
  return static_cast<unsigned>(word * 0x0102040810204080 >> 56);
}

// One bit a plane byte of a row: the columns that changed.
struct Columns {
  static constexpr int words = (screen::plane_row_bytes + 63) / 64;
  std::uint64_t bits[words] = {};
  void set(int first, unsigned eight) { bits[first / 64] |= std::uint64_t{eight} << first % 64; }
  bool any() const {
    for (std::uint64_t word : bits)
      if (word) return true;
    return false;
  }
  // The first set column from `from` on, or -1.
  int next_set(int from) const {
    for (int w = from / 64; w < words; ++w) {
      std::uint64_t word = bits[w] & (~std::uint64_t{0} << (from > w * 64 ? from % 64 : 0));
      if (word) return w * 64 + std::countr_zero(word);
    }
    return -1;
  }
  // The first clear column from `from` on.
  int next_clear(int from) const {
    for (int w = from / 64; w < words; ++w) {
      std::uint64_t word = ~bits[w] & (~std::uint64_t{0} << (from > w * 64 ? from % 64 : 0));
      if (word) return std::min<int>(w * 64 + std::countr_zero(word), screen::plane_row_bytes);
    }
    return screen::plane_row_bytes;
  }
};
static_assert(screen::plane_row_bytes % 8 == 0);

}  // namespace

void ScanOutCache::convert(const Machine& machine, int offset, const ScanOutTarget& target) const {
  const auto& planes = machine.memory.planes;
  std::uint32_t values = pixel_values(planes[0][offset], planes[1][offset], planes[2][offset], planes[3][offset]);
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

// A span of changed columns over rows `top` to `bottom` joins the open part
// above it that it touches, unless that would send more unchanged bytes than
// a part of its own costs; then that part is done and the span starts one.
void ScanOutCache::add_span(int top, int bottom, int left, int right) {
  const int marked = (right - left) * (bottom - top);
  for (std::size_t i = 0; i < open_.size(); ++i) {
    Box& box = open_[i];
    if (left > box.right + span_gap || right + span_gap < box.left) continue;
    Box grown{std::min(box.left, left), std::max(box.right, right), box.top, bottom, box.marked + marked};
    if (grown.area() - grown.marked <= part_cost_) {
      box = grown;
      return;
    }
    closed_.push_back(box);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  open_.push_back({left, right, top, bottom, marked});
}

// Parts that no span of the band above `row` reached are done.
void ScanOutCache::close_boxes_before(int row) {
  for (std::size_t i = 0; i < open_.size();)
    if (open_[i].bottom + band_rows <= row) {
      closed_.push_back(open_[i]);
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
}

// Two parts become one where the one covering both costs no more than the two.
void ScanOutCache::join_boxes() {
  auto around_all = [&] {
    Box all = closed_.front();
    for (const Box& box : closed_)
      all = {std::min(all.left, box.left), std::max(all.right, box.right), std::min(all.top, box.top),
             std::max(all.bottom, box.bottom), all.marked + box.marked};
    closed_.assign(1, all);
  };
  if (closed_.size() > 4 * most_parts) around_all();
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < closed_.size(); ++i)
      for (std::size_t j = i + 1; j < closed_.size(); ++j) {
        const Box& a = closed_[i];
        const Box& b = closed_[j];
        Box both{std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                 std::max(a.bottom, b.bottom), a.marked + b.marked};
        if (both.area() > a.area() + b.area() + part_cost_) continue;
        closed_[i] = both;
        closed_.erase(closed_.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        --j;
      }
  }
  if (closed_.size() > most_parts) around_all();
}

const std::vector<PictureArea>& ScanOutCache::draw(const Machine& machine, const ScanOutTarget& target) {
  ColourTable colours = machine.colour_table();
  if (target.rgba_bytes)
    for (std::uint32_t& c : colours) c = (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
  bool redo_all = !filled_ || colours != colours_ || drawn_from_ != &machine;
  colours_ = colours;
  filled_ = true;
  drawn_from_ = &machine;
  part_cost_ = part_cost_at(target.scale);
  std::uint8_t* marks = machine.memory.changes;
  changed_.clear();
  if (redo_all) {
    for (int offset = 0; offset < screen::plane_bytes; ++offset) convert(machine, offset, target);
    std::memset(marks, 0, screen::plane_bytes);
    changed_.push_back({0, 0, screen::width, screen::height});
  } else {
    open_.clear();
    closed_.clear();
    // The marks word by word: the changed bytes are redone and their columns join the band's.
    for (int band = 0; band < screen::height; band += band_rows) {
      Columns columns;
      int top = -1, bottom = -1;
      for (int row = band; row < band + band_rows; ++row) {
        const int row_start = row * screen::plane_row_bytes;
        for (int start = 0; start < screen::plane_row_bytes; start += word_bytes) {
          std::uint64_t word;
          std::memcpy(&word, marks + row_start + start, word_bytes);
          if (!word) continue;
          std::memset(marks + row_start + start, 0, word_bytes);
          unsigned changed = nonzero_bytes(word);
          columns.set(start, changed);
          if (top < 0) top = row;
          bottom = row + 1;
          for (; changed; changed &= changed - 1)
            convert(machine, row_start + start + std::countr_zero(changed), target);
        }
      }
      if (top < 0) continue;
      // Spans of changed columns, those a short gap apart taken as one.
      for (int left = columns.next_set(0); left >= 0;) {
        int right = columns.next_clear(left);
        int next = right < screen::plane_row_bytes ? columns.next_set(right) : -1;
        while (next >= 0 && next <= right + span_gap) {
          right = columns.next_clear(next);
          next = right < screen::plane_row_bytes ? columns.next_set(right) : -1;
        }
        add_span(top, bottom, left, right);
        left = next;
      }
      close_boxes_before(band + band_rows);
    }
    closed_.insert(closed_.end(), open_.begin(), open_.end());
    join_boxes();
    for (const Box& box : closed_)
      changed_.push_back({box.left * screen::pixels_per_byte, box.top, (box.right - box.left) * screen::pixels_per_byte,
                          box.bottom - box.top});
  }
#if defined(__SSE2__)
  // Lines stored past the cache are in memory before the picture is handed on.
  _mm_sfence();
#endif
  return changed_;
}

}  // namespace pc
