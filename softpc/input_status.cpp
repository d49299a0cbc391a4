// SPDX-License-Identifier: MIT
#include "softpc/input_status.h"

#include "platform/vga_regs.h"

namespace pc {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int64_t line_ns_numerator = ns_per_second * frames_per_second_denominator;
constexpr std::int64_t line_ns_denominator = frames_per_second_numerator * lines_per_frame;

bool in_retrace(std::int64_t line) { return line % lines_per_frame >= lines_per_frame - retrace_lines; }

// First line after `line` at which the retrace state changes.
std::int64_t next_edge_line(std::int64_t line) {
  std::int64_t frame = line / lines_per_frame;
  if (in_retrace(line)) return (frame + 1) * lines_per_frame;
  return frame * lines_per_frame + lines_per_frame - retrace_lines;
}
}  // namespace

std::int64_t line_start_time(std::int64_t line) {
  // Rounded up, so that line_at(line_start_time(n)) == n.
  __int128 scaled = static_cast<__int128>(line) * line_ns_numerator;
  return static_cast<std::int64_t>((scaled + line_ns_denominator - 1) / line_ns_denominator);
}

std::int64_t retrace_start_time(std::int64_t frame) {
  return line_start_time(frame * lines_per_frame + lines_per_frame - retrace_lines);
}

std::int64_t line_at(std::int64_t t) {
  if (t < 0) return 0;
  return static_cast<std::int64_t>(static_cast<__int128>(t) * line_ns_denominator / line_ns_numerator);
}

std::uint8_t InputStatus::read() {
  std::int64_t line = line_at(clock_->now());
  if (polling_) {
    // The poll waits for the first edge after the read before it; where the
    // caller was held up past that edge, the state has changed already. A
    // sleep that wakes late still answers as a reader spinning on the port
    // would have: with the state just after the edge, since the retrace is
    // shorter than a host's usual wake-up delay.
    std::int64_t edge = next_edge_line(last_line_);
    if (edge > line) {
      clock_->wait_until(line_start_time(edge));
      line = edge;
    }
  }
  polling_ = true;
  last_line_ = line;
  if (!in_retrace(line)) return 0;
  std::int64_t frame = line / lines_per_frame;
  if (frame != last_retrace_frame_) {
    last_retrace_frame_ = frame;
    retrace_started = true;
  }
  return vga::status_vertical_retrace | vga::status_display_disabled;
}

}  // namespace pc
