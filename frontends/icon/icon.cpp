// SPDX-License-Identifier: MIT
#include "frontends/icon/icon.h"

#include <algorithm>

namespace icon {

namespace {

// Icon pixel i of `size` covers source pixels [i * length / size, (i + 1) *
// length / size) of a line `length` long; each source pixel weighs what of
// it lies inside, in units of 1/size of a pixel.
struct Span {
  int first, last;                // source pixels touched, inclusive
  int first_weight, last_weight;  // in 1/size units; the ones between weigh size
};

Span span(int i, int size, int length) {
  int begin = i * length, end = (i + 1) * length;  // in 1/size units
  Span s{begin / size, (end - 1) / size, 0, 0};
  s.first_weight = (s.first + 1) * size - begin;
  s.last_weight = end - s.last * size;
  if (s.first == s.last) s.first_weight = s.last_weight = end - begin;
  return s;
}

int weight(const Span& s, int p, int size) {
  if (p == s.first) return s.first_weight;
  if (p == s.last) return s.last_weight;
  return size;
}

}  // namespace

std::vector<std::uint32_t> square(const std::vector<std::uint32_t>& picture, int width, int height, int size) {
  const int side = std::min(width, height);
  const int left = (width - side) / 2, top = (height - side) / 2;
  auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y) * width + x]; };
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    const Span rows = span(y, size, side);
    for (int x = 0; x < size; ++x) {
      const Span columns = span(x, size, side);
      std::uint64_t sums[3] = {}, total = 0;
      for (int sy = rows.first; sy <= rows.last; ++sy)
        for (int sx = columns.first; sx <= columns.last; ++sx) {
          std::uint64_t w = std::uint64_t(weight(rows, sy, size)) * weight(columns, sx, size);
          std::uint32_t p = at(left + sx, top + sy);
          for (int c = 0; c < 3; ++c) sums[c] += w * (p >> (16 - 8 * c) & 0xFF);
          total += w;
        }
      std::uint32_t value = 0xFF000000;
      for (int c = 0; c < 3; ++c) value |= std::uint32_t((sums[c] + total / 2) / total) << (16 - 8 * c);
      pixels[static_cast<std::size_t>(y) * size + x] = value;
    }
  }
  return pixels;
}

}  // namespace icon
