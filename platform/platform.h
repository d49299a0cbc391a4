// SPDX-License-Identifier: MIT
// The hardware interface of the advertisement: everything the core asks of
// the display adapter, the firmware and DOS. One implementation is linked
// behind it: the software PC on a host, or the real machine in ADVERT.COM.
#pragma once

#include <cstdint>

namespace platform {

// Port I/O.
std::uint8_t in8(std::uint16_t port);
void out8(std::uint16_t port, std::uint8_t value);
// 16-bit write: low byte to `port`, high byte to `port + 1`.
void out16(std::uint16_t port, std::uint16_t value);

// Video memory. `address_video` loads the segment that the stores go to;
// offsets are relative to it.
void address_video(std::uint16_t segment);
void store8(std::uint16_t offset, std::uint8_t value);
// Four bytes at offset .. offset + 3, lowest byte first.
void store32(std::uint16_t offset, std::uint32_t value);

// BIOS video service: set a video mode (INT 10h, AH = 00h).
void bios_set_mode(std::uint8_t mode);
// BIOS keyboard service: is a keystroke waiting (INT 16h, AH = 01h)?
bool bios_key_waiting();
// BIOS keyboard service: remove one keystroke (INT 16h, AH = 00h).
void bios_read_key();

// DOS: write a "$"-terminated string to standard output (INT 21h, AH = 09h).
void dos_display_string(const char* text);
// DOS: end the process (INT 21h, AH = 4Ch) with return code 0.
[[noreturn]] void dos_terminate();

}  // namespace platform
