// SPDX-License-Identifier: MIT
// VGA ports, register indices and bits, each named once. Used by the core to
// program the adapter and by the software PC to decode what it is sent.
#pragma once

#include <cstdint>

namespace vga {

// Ports.
inline constexpr std::uint16_t attr_port = 0x3C0;  // attribute controller: index/data write
inline constexpr std::uint16_t attr_data_read_port = 0x3C1;
inline constexpr std::uint16_t seq_index_port = 0x3C4;
inline constexpr std::uint16_t seq_data_port = 0x3C5;
inline constexpr std::uint16_t dac_read_index_port = 0x3C7;
inline constexpr std::uint16_t dac_write_index_port = 0x3C8;
inline constexpr std::uint16_t dac_data_port = 0x3C9;
inline constexpr std::uint16_t input_status_1_port = 0x3DA;  // colour addressing

// Attribute controller.
inline constexpr std::uint8_t attr_index_mask = 0x1F;      // index bits 0-4 pick the register
inline constexpr std::uint8_t attr_palette_enable = 0x20;  // index bit 5: show the picture
inline constexpr int attr_palette_registers = 16;          // 00h-0Fh
inline constexpr std::uint8_t attr_mode_control = 0x10;
inline constexpr std::uint8_t attr_overscan = 0x11;
inline constexpr std::uint8_t attr_plane_enable = 0x12;
inline constexpr std::uint8_t attr_pixel_panning = 0x13;
inline constexpr std::uint8_t attr_colour_select = 0x14;
inline constexpr int attr_register_count = 0x15;

// Sequencer.
inline constexpr std::uint8_t seq_reset = 0x00;
inline constexpr std::uint8_t seq_clocking_mode = 0x01;
inline constexpr std::uint8_t seq_map_mask = 0x02;  // bits 0-3 enable writes to planes 0-3
inline constexpr std::uint8_t seq_char_map_select = 0x03;
inline constexpr std::uint8_t seq_memory_mode = 0x04;
inline constexpr int seq_register_count = 5;
inline constexpr std::uint8_t map_mask_all_planes = 0x0F;
inline constexpr std::uint8_t map_mask_plane_3 = 0x08;
// The sequencer's registers in mode 12h, as the BIOS leaves them.
inline constexpr std::uint8_t reset_running = 0x03;    // neither reset asserted
inline constexpr std::uint8_t clocking_8_dots = 0x01;  // 8-pixel character clock
inline constexpr std::uint8_t char_maps_first = 0x00;  // fonts A and B both map 0
inline constexpr std::uint8_t memory_planar = 0x06;    // 256 KiB, odd/even addressing off, no chain-4

// DAC.
inline constexpr int dac_entries = 256;
inline constexpr std::uint8_t dac_component_mask = 0x3F;  // 6-bit components

// Input status register 1.
inline constexpr std::uint8_t status_display_disabled = 0x01;
inline constexpr std::uint8_t status_vertical_retrace = 0x08;

// BIOS video modes.
inline constexpr std::uint8_t mode_text_80x25 = 0x03;
inline constexpr std::uint8_t mode_640x480x16 = 0x12;

}  // namespace vga
