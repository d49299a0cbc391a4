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

// At scale 4 a plane byte is two whole cache lines a row, four rows.
void stream_quadruple_rows(const std::uint32_t (&colours)[8], std::uint32_t* row, std::ptrdiff_t pitch) {
  __m128i squares[8];
  for (int pixel = 0; pixel < 8; ++pixel) squares[pixel] = _mm_set1_epi32(static_cast<int>(colours[pixel]));
  for (int copy = 0; copy < 4; ++copy) {
    auto* line = reinterpret_cast<__m128i*>(row + copy * pitch);
    for (int pixel = 0; pixel < 8; ++pixel) _mm_stream_si128(line + pixel, squares[pixel]);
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

// One bit a plane byte of a row, bit i for column i: the columns that changed.
using Columns = unsigned __int128;
static_assert(screen::plane_row_bytes <= 128);

constexpr Columns every_column = (Columns{1} << screen::plane_row_bytes) - 1;

// Calls `f` with each set column, from the left.
template <typename F>
void for_each_column(Columns columns, F f) {
  for (auto low = static_cast<std::uint64_t>(columns); low; low &= low - 1) f(std::countr_zero(low));
  for (auto high = static_cast<std::uint64_t>(columns >> 64); high; high &= high - 1) f(64 + std::countr_zero(high));
}

int lowest_set(Columns bits) {
  auto low = static_cast<std::uint64_t>(bits);
  return low ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<std::uint64_t>(bits >> 64));
}

#if !defined(__SSE2__)
// Bit i set where byte i of `word` is not zero.
unsigned nonzero_bytes(std::uint64_t word) {
  word |= word >> 4;
  word |= word >> 2;
  word |= word >> 1;
  word &= 0x0101010101010101;
  return static_cast<unsigned>(word * 0x0102040810204080 >> 56);
}
#endif

// The columns of a row whose marks are set, the marks cleared.
Columns take_row_marks(std::uint8_t* marks) {
#if defined(__SSE2__)
  static_assert(screen::plane_row_bytes == 5 * 16);
  auto* lanes = reinterpret_cast<__m128i*>(marks);
  const __m128i zero = _mm_setzero_si128();
  __m128i lane[5];
  for (int i = 0; i < 5; ++i) lane[i] = _mm_loadu_si128(lanes + i);
  __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(lane[0], lane[1]), _mm_or_si128(lane[2], lane[3])), lane[4]);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) return 0;
  Columns columns = 0;
  for (int i = 0; i < 5; ++i) {
    auto unmarked = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lane[i], zero)));
    columns |= Columns{~unmarked & 0xFFFFu} << (16 * i);
    _mm_storeu_si128(lanes + i, zero);
  }
  return columns;
#else
  Columns columns = 0;
  for (int start = 0; start < screen::plane_row_bytes; start += word_bytes) {
    std::uint64_t word;
    std::memcpy(&word, marks + start, word_bytes);
    if (!word) continue;
    std::memset(marks + start, 0, word_bytes);
    columns |= Columns{nonzero_bytes(word)} << start;
  }
  return columns;
#endif
}

// The columns with the gaps of at most span_gap clear columns between set
// ones filled.
Columns fill_gaps(Columns bits) {
  static_assert(span_gap == 2);
  return bits | (bits << 1 & bits >> 1) | (bits << 1 & bits >> 2) | (bits << 2 & bits >> 1);
}

// The pixels of the plane bytes `columns` of plane row `row`, eight a byte,
// drawn at the target's scale.
void convert_row(const Machine& machine, const ColourTable& colours, int row, Columns columns,
                 const ScanOutTarget& target) {
  const int start = row * screen::plane_row_bytes;
  const auto& planes = machine.memory.planes;
  const std::uint8_t *plane0 = planes[0] + start, *plane1 = planes[1] + start, *plane2 = planes[2] + start,
                     *plane3 = planes[3] + start;
  const int scale = target.scale;
  std::uint32_t* const line = target.origin + static_cast<std::ptrdiff_t>(row) * scale * target.pitch;
  auto values_at = [&](int column) {
    return pixel_values(plane0[column], plane1[column], plane2[column], plane3[column]);
  };
  if (scale == 1) {
    for_each_column(columns, [&](int column) {
      std::uint32_t values = values_at(column);
      std::uint32_t* out = line + column * screen::pixels_per_byte;
      for (int pixel = 0; pixel < screen::pixels_per_byte; ++pixel) out[pixel] = colours[values >> (4 * pixel) & 0xF];
    });
    return;
  }
#if defined(__SSE2__)
  if (scale == 2 && streams_lines(line, target.pitch)) {
    for_each_column(columns, [&](int column) {
      std::uint32_t values = values_at(column);
      std::uint32_t pixels[screen::pixels_per_byte];
      for (int pixel = 0; pixel < screen::pixels_per_byte; ++pixel)
        pixels[pixel] = colours[values >> (4 * pixel) & 0xF];
      std::uint32_t* out = line + column * screen::pixels_per_byte * 2;
      stream_double_row(pixels, out);
      stream_double_row(pixels, out + target.pitch);
    });
    return;
  }
  if (scale == 4 && streams_lines(line, target.pitch)) {
    for_each_column(columns, [&](int column) {
      std::uint32_t values = values_at(column);
      std::uint32_t pixels[screen::pixels_per_byte];
      for (int pixel = 0; pixel < screen::pixels_per_byte; ++pixel)
        pixels[pixel] = colours[values >> (4 * pixel) & 0xF];
      stream_quadruple_rows(pixels, line + column * screen::pixels_per_byte * 4, target.pitch);
    });
    return;
  }
#endif
  for_each_column(columns, [&](int column) {
    std::uint32_t values = values_at(column);
    draw_squares(
        screen::pixels_per_byte, scale, [&](int pixel) { return colours[values >> (4 * pixel) & 0xF]; },
        line + column * screen::pixels_per_byte * scale, target.pitch);
  });
}

}  // namespace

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
        // Parts further apart than a part's cost, across or down, cost
        // more joined: what lies between is at least that many bytes.
        if (b.top - a.bottom > part_cost_ || a.top - b.bottom > part_cost_ || b.left - a.right > part_cost_ ||
            a.left - b.right > part_cost_)
          continue;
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
    for (int row = 0; row < screen::height; ++row) convert_row(machine, colours_, row, every_column, target);
    std::memset(marks, 0, screen::plane_bytes);
    changed_.push_back({0, 0, screen::width, screen::height});
  } else {
    open_.clear();
    closed_.clear();
    // The marks a row at a time: the changed bytes are redone and their columns join the band's.
    for (int band = 0; band < screen::height; band += band_rows) {
      Columns columns = 0;
      int top = -1, bottom = -1;
      for (int row = band; row < band + band_rows; ++row) {
        const int row_start = row * screen::plane_row_bytes;
        Columns changed = take_row_marks(marks + row_start);
        if (!changed) continue;
        columns |= changed;
        if (top < 0) top = row;
        bottom = row + 1;
        convert_row(machine, colours_, row, changed, target);
      }
      if (top < 0) continue;
      // Spans of changed columns, those a short gap apart taken as one.
      for (Columns spans = fill_gaps(columns); spans;) {
        int left = lowest_set(spans);
        int right = left + lowest_set(~(spans >> left));
        add_span(top, bottom, left, right);
        spans &= ~Columns{0} << right;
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
