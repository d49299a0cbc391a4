// SPDX-License-Identifier: MIT
#include "softpc/machine.h"

#include <bit>
#include <cstring>

#include "platform/vga_regs.h"
#include "softpc/pixel_values.h"

namespace pc {

namespace {
constexpr char string_terminator = '$';

// Widens a 6-bit component to 8 bits by repeating its top two bits at the bottom, so that 3Fh
// becomes FFh and not FCh; 2Ah becomes AAh. The component must not exceed 3Fh.
constexpr std::uint32_t expand6(std::uint8_t component) {
  return static_cast<std::uint32_t>((component << 2) | (component >> 4));
}
}  // namespace

std::uint8_t Machine::in8(std::uint16_t port) {
  if (port == vga::input_status_1_port) {
    // On a VGA, reading this port makes the next write to the attribute port an index again.
    attribute.reset_flip_flop();
    std::uint8_t value = status.read();
    if (status.retrace_started) {
      // Cleared before the hook runs, so a hook that reads this port itself is not called again
      // for the same retrace. The program gets the value only after the hook returns.
      status.retrace_started = false;
      if (on_retrace) on_retrace(*this);
    }
    return value;
  }
  // The next status read then samples the current time instead of waiting for an edge.
  status.interrupt_poll();
  switch (port) {
    case vga::attr_port:
      return attribute.index;
    case vga::attr_data_read_port:
      return attribute.read_data();
    case vga::seq_index_port:
      return sequencer.index;
    case vga::seq_data_port:
      return sequencer.read_data();
    case vga::dac_data_port:
      return dac.read_data();
    default:
      return 0xFF;  // nothing answers
  }
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  status.interrupt_poll();
  switch (port) {
    case vga::attr_port:
      attribute.write(value);
      break;
    case vga::seq_index_port:
      sequencer.write_index(value);
      break;
    case vga::seq_data_port:
      sequencer.write_data(value);
      // The write may have changed the map mask, which memory holds only as last routed.
      route_stores();
      break;
    case vga::dac_read_index_port:
      dac.set_read_index(value);
      break;
    case vga::dac_write_index_port:
      dac.set_write_index(value);
      break;
    case vga::dac_data_port:
      dac.write_data(value);
      break;
    default:
      break;
  }
}

// Passes on the map mask only while video_segment is the screen's; otherwise the mask is 0, which
// selects no plane.
void Machine::route_stores() { memory.route(video_segment == screen::video_segment ? sequencer.map_mask() : 0); }

// Low byte first, so one write can set an index port and the data port after it: 0F02h to the
// sequencer selects register 2, then writes 0Fh to it.
void Machine::out16(std::uint16_t port, std::uint16_t value) {
  out8(port, static_cast<std::uint8_t>(value));
  out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

// Little-endian, and each offset wraps within 64 KB: 11223344h at FFFEh puts 44h at FFFEh, 33h at
// FFFFh, 22h at 0000h and 11h at 0001h.
void Machine::store32(std::uint16_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    store8(static_cast<std::uint16_t>(offset + i), static_cast<std::uint8_t>(value >> (8 * i)));
}

void Machine::set_mode(std::uint8_t new_mode) {
  status.interrupt_poll();
  // Called while the old mode and picture are still intact, so that the hook can capture the last
  // screen.
  if (before_mode_set) before_mode_set(*this, new_mode);
  mode = new_mode;
  memory.clear();
  sequencer = Sequencer{};
  attribute.set_mode_defaults();
  dac.set_mode_defaults();
  console.clear();
  // Has to follow the sequencer's reset, or stores would keep the old mode's map mask.
  route_stores();
  if (after_mode_set) after_mode_set(*this);
}

std::optional<std::uint8_t> Machine::read_display_combination() {
  status.interrupt_poll();
  return display_code;
}

bool Machine::key_waiting() {
  status.interrupt_poll();
  return keyboard.key_waiting();
}

Keystroke Machine::read_key() {
  status.interrupt_poll();
  return keyboard.read();
}

// Looks only at the keystroke at the head; a Ctrl+C behind other keys waits until they are read.
// The keystroke is removed before terminate() throws.
void Machine::check_break() {
  if (!keyboard.key_waiting()) return;
  Keystroke head = keyboard.peek();
  if (head.character == ctrl_c_character || head == break_keystroke) {
    keyboard.read();
    terminate(0);
  }
}

// The text must contain a '$', the only thing that ends this scan.
void Machine::display_string(const char* text) {
  std::size_t length = 0;
  while (text[length] != string_terminator) ++length;
  display_string(reinterpret_cast<const std::uint8_t*>(text), length);
}

void Machine::display_string(const std::uint8_t* bytes, std::size_t size) {
  status.interrupt_poll();
  // A waiting break ends the program before any of the text is written.
  check_break();
  std::size_t length = 0;
  while (length < size && bytes[length] != string_terminator) ++length;
  write_stdout(bytes, length);
}

void Machine::write_stdout(const std::uint8_t* bytes, std::size_t count) {
  // Redirected output bypasses the console and its mode check, so it works in every mode.
  if (redirected_stdout) {
    redirected_stdout(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  if (mode != vga::mode_640x480x16) return;  // only the graphics console is modelled
  for (std::size_t i = 0; i < count; ++i) console.put(bytes[i], memory);
}

// Leaves by exception, so no caller continues past this call.
void Machine::terminate(int status_code) { throw ProcessExit{status_code}; }

// Resolves each 4-bit pixel value through the attribute controller to a DAC entry, as opaque ARGB.
// All 16 are black while the picture is off or another mode is set.
ColourTable Machine::colour_table() const {
  ColourTable colours;
  for (int value = 0; value < 16; ++value) {
    if (!attribute.picture_enabled() || mode != vga::mode_640x480x16) {
      colours[value] = 0xFF000000;
      continue;
    }
    const Rgb6& rgb = dac.entries[attribute.dac_index(static_cast<std::uint8_t>(value))];
    colours[value] = 0xFF000000 | expand6(rgb.red) << 16 | expand6(rgb.green) << 8 | expand6(rgb.blue);
  }
  return colours;
}

static_assert(std::endian::native == std::endian::little, "pixels are stored several to a 64-bit word");

// Fills plane_bytes * pixels_per_byte pixels, which the caller must provide.
void Machine::scan_out(std::uint32_t* pixels) const {
  const ColourTable colours = colour_table();
  // Two pixels at a time: a byte of two colour values gives both colours.
  std::uint64_t pairs[256];
  for (int pair = 0; pair < 256; ++pair)
    pairs[pair] = colours[pair & 0xF] | static_cast<std::uint64_t>(colours[pair >> 4]) << 32;
  const std::uint8_t* p0 = memory.planes[0];
  const std::uint8_t* p1 = memory.planes[1];
  const std::uint8_t* p2 = memory.planes[2];
  const std::uint8_t* p3 = memory.planes[3];
  for (int offset = 0; offset < screen::plane_bytes; ++offset, pixels += screen::pixels_per_byte) {
    std::uint32_t values = pixel_values(p0[offset], p1[offset], p2[offset], p3[offset]);
    for (int pair = 0; pair < 4; ++pair) {
      // Each byte of values holds two pixels, the left one in the low nibble. It lands in the low
      // half of the word, which little-endian order stores first.
      std::uint64_t two = pairs[(values >> (8 * pair)) & 0xFF];
      std::memcpy(pixels + 2 * pair, &two, sizeof two);
    }
  }
}

// Gives colour values rather than colours, one byte per pixel, so palette changes do not affect
// the result.
void Machine::screen_values(std::uint8_t* values) const {
  const auto& planes = memory.planes;
  for (int offset = 0; offset < screen::plane_bytes; ++offset, values += screen::pixels_per_byte) {
    std::uint64_t eight = pixel_value_bytes(planes[0][offset], planes[1][offset], planes[2][offset], planes[3][offset]);
    std::memcpy(values, &eight, sizeof eight);
  }
}

}  // namespace pc
