// SPDX-License-Identifier: MIT
// The BIOS video service's display combination call (INT 10h, AX = 1A00h):
// AL returns 1Ah where the BIOS has the call (VGA and MCGA), BL the active
// display's code. ADVERT.COM's start-up check asks it; the software PC's
// BIOS and the harness that runs ADVERT.COM answer it. Macros, so that the
// assembler's preprocessor reads them too (platform/dos/entry.S).
#pragma once

#define ADVERT_READ_DISPLAY_COMBINATION 0x1A00
#define ADVERT_DISPLAY_COMBINATION_SUPPORTED 0x1A
// Display codes of the active display.
#define ADVERT_DISPLAY_VGA_MONO 0x07
#define ADVERT_DISPLAY_VGA_COLOUR 0x08
#define ADVERT_DISPLAY_MCGA_COLOUR 0x0C

#ifndef __ASSEMBLER__

#include <cstdint>

namespace vga {

inline constexpr std::uint16_t read_display_combination = ADVERT_READ_DISPLAY_COMBINATION;
inline constexpr std::uint8_t display_combination_supported = ADVERT_DISPLAY_COMBINATION_SUPPORTED;
inline constexpr std::uint8_t display_vga_mono = ADVERT_DISPLAY_VGA_MONO;
inline constexpr std::uint8_t display_vga_colour = ADVERT_DISPLAY_VGA_COLOUR;
inline constexpr std::uint8_t display_mcga_colour = ADVERT_DISPLAY_MCGA_COLOUR;

}  // namespace vga

#endif
