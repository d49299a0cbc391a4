// SPDX-License-Identifier: MIT
// The software PC: a VGA in the state the program relies on, the BIOS video
// and keyboard services and the DOS calls, wired to one port and memory bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/display_combination.h"
#include "platform/screen.h"
#include "platform/vga_regs.h"
#include "softpc/attribute_controller.h"
#include "softpc/clock.h"
#include "softpc/console.h"
#include "softpc/dac.h"
#include "softpc/input_status.h"
#include "softpc/keyboard.h"
#include "softpc/sequencer.h"
#include "softpc/video_memory.h"

namespace pc {

// The colour (0xAARRGGBB) that each 4-bit pixel value shows.
using ColourTable = std::array<std::uint32_t, 16>;

// Thrown by the DOS terminate call (and a break) to end the running program.
struct ProcessExit {
  int status;
};

class Machine {
 public:
  explicit Machine(Clock& clock) : status(clock) {}
  // Not copyable: the store route points into this machine's own memory.
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Sequencer sequencer;
  AttributeController attribute;
  Dac dac;
  VideoMemory memory;
  InputStatus status;
  Keyboard keyboard;
  Console console;
  std::uint8_t mode = vga::mode_text_80x25;
  std::uint16_t video_segment = 0;
  // The active display's code as the BIOS reports it: a VGA with a colour
  // display. Empty for a machine whose BIOS has no display combination call
  // (an EGA or older adapter).
  std::optional<std::uint8_t> display_code = vga::display_vga_colour;

  // Called at the start of each vertical retrace that the program sees.
  std::function<void(Machine&)> on_retrace;
  // Called before a mode switch, while the old picture still stands.
  std::function<void(Machine&, std::uint8_t new_mode)> before_mode_set;
  // Called after a mode switch, once the new mode's empty screen stands.
  std::function<void(Machine&)> after_mode_set;
  // Where DOS standard output goes when it is redirected; unset, it goes to the console.
  std::function<void(const char* bytes, std::size_t count)> redirected_stdout;

  // Port I/O.
  std::uint8_t in8(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);
  void out16(std::uint16_t port, std::uint16_t value);

  // CPU stores into the segment loaded by address_video.
  void address_video(std::uint16_t segment) {
    status.interrupt_poll();
    video_segment = segment;
    route_stores();
  }
  // Stores do not end a poll of 3DAh: only port and firmware calls do.
  void store8(std::uint16_t offset, std::uint8_t value) {
    if (video_segment == screen::video_segment) memory.store8(offset, value, sequencer.map_mask());
  }
  void store32(std::uint16_t offset, std::uint32_t value);

  // BIOS and DOS services.
  void set_mode(std::uint8_t new_mode);
  // Read display combination (INT 10h, AX = 1A00h): display_code.
  std::optional<std::uint8_t> read_display_combination();
  bool key_waiting();
  Keystroke read_key();
  // Writes up to the first "$". A Ctrl-C or Ctrl-Break at the head of the
  // keyboard buffer is a break: it is consumed and the process ends.
  void display_string(const char* text);
  // As above for a bounded buffer; stops at its end if it holds no "$".
  void display_string(const std::uint8_t* bytes, std::size_t size);
  [[noreturn]] void terminate(int status_code = 0);

  // The picture as the monitor shows it: 640x480 pixels 0xAARRGGBB, row by row.
  void scan_out(std::uint32_t* pixels) const;
  // The 16 colours that the 4-bit pixel values show now.
  ColourTable colour_table() const;
  // The 4-bit colour value of each of the 640x480 pixels, row by row, as the
  // planes hold them.
  void screen_values(std::uint8_t* values) const;

 private:
  // Works out where CPU stores go after the segment or the Map Mask changed.
  void route_stores();

  void write_stdout(const std::uint8_t* bytes, std::size_t count);
  void check_break();
};

}  // namespace pc
