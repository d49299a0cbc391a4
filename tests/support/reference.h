// An independent rendering of the effect plane's steady shapes, pixel by
// pixel from the closed-form widths, for checking the incremental drawing.
#pragma once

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

}  // namespace reference
