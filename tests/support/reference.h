// SPDX-License-Identifier: MIT
// An independent rendering of the effect plane, pixel by pixel from the
// closed-form widths, for checking the incremental drawing: its steady shapes
// and the frames of the start-up transient.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace reference {

inline int sine_entry(int j) { return static_cast<int>(std::lround(256.0 * std::sin(2.0 * M_PI * j / 1024.0))); }
inline int s(std::uint32_t phase) { return sine_entry((phase % 65536 >> 1) % 1024); }
inline int c(std::uint32_t phase) { return sine_entry(((phase % 65536 >> 1) % 1024 + 256) % 1024); }

inline int width(std::uint32_t sine_phase, std::uint32_t cosine_phase, int shift) {
  return ((s(sine_phase) + 260) / 4 + c(cosine_phase) + 260) >> shift;
}

// The phases of frame n >= 1.
inline std::uint32_t frame_phase_a(std::int64_t n) { return static_cast<std::uint32_t>(7 * (n - 1)) % 65536; }
inline std::uint32_t frame_phase_b(std::int64_t n) { return static_cast<std::uint32_t>(10 + 17 * (n - 1)) % 65536; }

struct RowWidths {
  int left, right, centre_left, centre_right;
};

// The four edge widths of row r for phases A and B, written from the closed
// forms (no running phases): phase arithmetic is modulo 65536.
inline RowWidths row_widths(std::uint32_t a, std::uint32_t b, int r) {
  const std::uint32_t m = 65536 * 16;  // keeps the sums non-negative
  return {
      width((b + m - 9 * r) % 65536, (a + 4 * (r + 1)) % 65536, 2),
      width((b + 9 * r) % 65536, (a + m - 4 * (r + 1)) % 65536, 2),
      width((b + m - 11 * r) % 65536, (a + 7 * (r + 1)) % 65536, 3),
      width((a + 7 * r) % 65536, (b + 3 * (r + 1)) % 65536, 3),
  };
}

// Plane 3 in steady state: left band 0..wL-1, right band 624-wR..639,
// centre band 312-wCL..327+wCR.
inline std::vector<std::uint8_t> steady_plane(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint8_t> plane(screen::plane_bytes, 0);
  for (int r = 0; r < screen::height; ++r) {
    RowWidths w = row_widths(a, b, r);
    for (int x = 0; x < screen::width; ++x) {
      bool set = x < w.left || x >= 624 - w.right || (x >= 312 - w.centre_left && x <= 327 + w.centre_right);
      if (set) plane[r * screen::plane_row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return plane;
}

// Plane 3 after frame n >= 0 of a run, start-up transient included, pixel
// by pixel. The initial pattern sets pixels 0-31, 288-351 and 608-639 of
// every row. Each frame then rewrites a window of whole bytes around each
// edge: the byte holding the first pixel outside the band and its two
// neighbours (for a band that grows rightward, none left of the band's first
// byte). Inside the window a pixel is set on the band's side of the edge and
// clear on the other; outside it nothing changes.
inline std::vector<std::uint8_t> transient_plane(std::int64_t n) {
  std::vector<bool> set(screen::pixels, false);
  for (int r = 0; r < screen::height; ++r)
    for (int x = 0; x < screen::width; ++x) set[r * screen::width + x] = x < 32 || (x >= 288 && x < 352) || x >= 608;
  auto rewrite = [&](int r, int first_pixel, int outside, bool band_left_of_edge) {
    int from = std::max(first_pixel, (outside / 8 - 1) * 8), to = (outside / 8 + 2) * 8;
    for (int x = from; x < to; ++x) set[r * screen::width + x] = band_left_of_edge ? x < outside : x > outside;
  };
  // A band of `width` pixels from pixel `start` rightward; one that covers
  // the byte from pixel `anchor` on and `width` pixels left of it.
  auto rightward = [&](int r, int start, int width) { rewrite(r, start, start + width, true); };
  auto leftward = [&](int r, int anchor, int width) { rewrite(r, 0, anchor - width - 1, false); };
  for (std::int64_t f = 1; f <= n; ++f)
    for (int r = 0; r < screen::height; ++r) {
      RowWidths w = row_widths(frame_phase_a(f), frame_phase_b(f), r);
      rightward(r, 0, w.left);
      leftward(r, 624, w.right);
      leftward(r, 312, w.centre_left);
      rightward(r, 328, w.centre_right);
    }
  std::vector<std::uint8_t> plane(screen::plane_bytes, 0);
  for (int i = 0; i < screen::pixels; ++i)
    if (set[i]) plane[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return plane;
}

}  // namespace reference
