// SPDX-License-Identifier: MIT
#include "bands/bands.h"
#include "dressing/message.h"
#include "dressing/palette.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "platform/program_data.h"
#include "platform/screen.h"
#include "platform/vga_regs.h"

namespace advert {

ADVERT_PROGRAM_DATA std::uint16_t phase_a = 0;
ADVERT_PROGRAM_DATA std::uint16_t phase_b = 10;
// Visible outside the program, so that link-time optimisation keeps it a
// data word that the start-up loads rather than folding its value into code.
ADVERT_PROGRAM_DATA [[gnu::externally_visible]] std::uint16_t video_segment = screen::video_segment;

void wait_retrace_end() {
  while (!(platform::in8(vga::input_status_1_port) & vga::status_vertical_retrace)) {
  }
  while (platform::in8(vga::input_status_1_port) & vga::status_vertical_retrace) {
  }
}

void start_up() {
  platform::bios_set_mode(vga::mode_640x480x16);
  platform::dos_display_string(message);
  set_palette();
  platform::address_video(video_segment);
  // From here on every store lands in plane 3 alone; the text stays untouched.
  platform::out16(vga::seq_index_port, vga::map_mask_plane_3 << 8 | vga::seq_map_mask);
  prepare_effect_plane();
}

bool run_frame() {
  wait_retrace_end();
  draw_bands(phase_a, phase_b);
  phase_a += phase_a_step;
  phase_b += phase_b_step;
  return platform::bios_key_waiting();
}

void shut_down() {
  platform::bios_read_key();
  platform::bios_set_mode(vga::mode_text_80x25);
  platform::dos_terminate();
}

// Flattened: the stages, and what they call where it can be, are compiled
// into it as one routine, as when the loop was written out in it.
[[gnu::flatten]] void start() {
  start_up();
  while (!run_frame()) {
  }
  shut_down();
}

}  // namespace advert
