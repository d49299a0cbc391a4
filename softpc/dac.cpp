// SPDX-License-Identifier: MIT
#include "softpc/dac.h"

namespace pc {

void Dac::write_data(std::uint8_t value) {
  pending[write_component] = value & vga::dac_component_mask;
  if (++write_component == 3) {
    entries[write_index] = Rgb6{pending[0], pending[1], pending[2]};
    write_component = 0;
    ++write_index;  // wraps at 256
  }
}

std::uint8_t Dac::read_data() {
  const Rgb6& entry = entries[read_index];
  std::uint8_t value = read_component == 0 ? entry.red : read_component == 1 ? entry.green : entry.blue;
  if (++read_component == 3) {
    read_component = 0;
    ++read_index;
  }
  return value;
}

// The 16-colour modes load the first 64 entries with the EGA's colours: each
// entry's bits 0-2 give blue, green, red at two thirds, bits 3-5 add a third.
void Dac::set_mode_defaults() {
  auto level = [](int i, int bit) {
    return static_cast<std::uint8_t>(((i >> bit) & 1) * 42 + ((i >> (bit + 3)) & 1) * 21);
  };
  for (int i = 0; i < vga::dac_entries; ++i) entries[i] = i < 64 ? Rgb6{level(i, 2), level(i, 1), level(i, 0)} : Rgb6{};
  write_index = read_index = 0;
  write_component = read_component = 0;
}

}  // namespace pc
