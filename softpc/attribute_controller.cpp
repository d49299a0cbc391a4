// SPDX-License-Identifier: MIT
#include "softpc/attribute_controller.h"

namespace pc {

namespace {
// Mode control bit 7: palette bits 4-5 come from the colour select register.
constexpr std::uint8_t mode_control_p54_select = 0x80;
constexpr std::uint8_t colour_select_high = 0x0C;  // bits 7-6 of the DAC index
constexpr std::uint8_t colour_select_low = 0x03;   // bits 5-4 with mode control bit 7

// Power-on map of the 16-colour modes: the EGA's 64-colour picks, with brown at 14h.
constexpr std::uint8_t default_palette_map[vga::attr_palette_registers] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
}  // namespace

std::uint8_t AttributeController::dac_index(std::uint8_t colour) const {
  colour &= registers[vga::attr_plane_enable] & 0x0F;
  std::uint8_t value = registers[colour];
  std::uint8_t select = registers[vga::attr_colour_select];
  std::uint8_t high = static_cast<std::uint8_t>((select & colour_select_high) << 4);
  if (registers[vga::attr_mode_control] & mode_control_p54_select)
    return high | static_cast<std::uint8_t>((select & colour_select_low) << 4) | (value & 0x0F);
  return high | (value & 0x3F);
}

void AttributeController::set_mode_defaults() {
  for (int i = 0; i < vga::attr_palette_registers; ++i) registers[i] = default_palette_map[i];
  registers[vga::attr_mode_control] = 0x01;  // graphics
  registers[vga::attr_overscan] = 0x00;
  registers[vga::attr_plane_enable] = 0x0F;
  registers[vga::attr_pixel_panning] = 0x00;
  registers[vga::attr_colour_select] = 0x00;
  index = vga::attr_palette_enable;
  expects_data = false;
}

}  // namespace pc
