// SPDX-License-Identifier: MIT
#include "bands/tables.h"

namespace advert {

namespace {

constexpr double pi = 3.14159265358979323846;

// Taylor series on [-pi, pi]; 30 terms leave an error far below the distance
// of any entry from a rounding boundary. Evaluated by the compiler only.
constexpr double compile_time_sin(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 30; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

constexpr std::int16_t round_to_int16(double x) {
  return static_cast<std::int16_t>(x >= 0 ? static_cast<int>(x + 0.5) : -static_cast<int>(-x + 0.5));
}

constexpr Table<std::int16_t, sine_entries> make_sine_table() {
  Table<std::int16_t, sine_entries> table{};
  for (int i = 0; i < sine_entries; ++i) {
    int j = i % sine_period;
    // Reduce the angle to [-pi, pi) where the series converges quickly.
    int centred = j < sine_period / 2 ? j : j - sine_period;
    table.entries[i] = round_to_int16(256 * compile_time_sin(2 * pi * centred / sine_period));
  }
  return table;
}

constexpr Table<std::uint8_t, mask_entries> make_left_masks() {
  Table<std::uint8_t, mask_entries> table{};
  for (int i = 0; i < mask_entries; ++i) table.entries[i] = static_cast<std::uint8_t>(0xFF00 >> (i % 8));
  return table;
}

constexpr Table<std::uint8_t, mask_entries> make_right_masks() {
  Table<std::uint8_t, mask_entries> table{};
  for (int i = 0; i < mask_entries; ++i) table.entries[i] = static_cast<std::uint8_t>((1 << (i % 8)) - 1);
  return table;
}

}  // namespace

constexpr Table<std::int16_t, sine_entries> sine_table = make_sine_table();
constexpr Table<std::uint8_t, mask_entries> left_masks = make_left_masks();
constexpr Table<std::uint8_t, mask_entries> right_masks = make_right_masks();

static_assert(sine_table[0] == 0 && sine_table[256] == 256 && sine_table[512] == 0 && sine_table[768] == -256 &&
              sine_table[1024] == 0);

}  // namespace advert
