// SPDX-License-Identifier: MIT
// Input status register 1 (3DAh) and the display timing behind it: mode
// 12h's 525 lines a frame at 60000/1001 frames a second, of which the last
// two are vertical retrace.
#pragma once

#include <cstdint>

#include "softpc/clock.h"

namespace pc {

// Mode 12h's refresh rate, 59.94 Hz: frames_per_second_numerator /
// frames_per_second_denominator frames a second, the rate of every animation
// and video made from the screen.
inline constexpr std::int64_t frames_per_second_numerator = 60000;
inline constexpr std::int64_t frames_per_second_denominator = 1001;

inline constexpr std::int64_t lines_per_frame = 525;
inline constexpr std::int64_t retrace_lines = 2;

// Time of the start of scan line `line` counted from power-on, in ns:
// a line lasts 1001 / (60000 * 525) s = 2002000 / 63 ns.
std::int64_t line_start_time(std::int64_t line);
// Time at which the vertical retrace of display frame `frame` begins.
std::int64_t retrace_start_time(std::int64_t frame);
// The scan line being displayed at time `t`.
std::int64_t line_at(std::int64_t t);

class InputStatus {
 public:
  explicit InputStatus(Clock& clock) : clock_(&clock) {}

  // A read: the state at the current time. A read that follows another read
  // of this register with nothing in between is a poll waiting for a change,
  // so it first waits (sleeps, or jumps on a virtual clock) for the first
  // retrace edge after the previous read, unless that edge has passed.
  std::uint8_t read();
  // Any other access to the machine ends a poll.
  void interrupt_poll() { polling_ = false; }

  // Number of the frame whose retrace was last seen starting; -1 before any.
  std::int64_t last_retrace_frame() const { return last_retrace_frame_; }
  // Set when a read sees a retrace that had not been seen yet; the machine
  // clears it after calling its display hook.
  bool retrace_started = false;

 private:
  Clock* clock_;
  bool polling_ = false;
  std::int64_t last_line_ = 0;  // scan line at the previous read
  std::int64_t last_retrace_frame_ = -1;
};

}  // namespace pc
