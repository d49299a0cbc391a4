// SPDX-License-Identifier: MIT
// Runs a .COM program frame by frame on a fresh software PC with a virtual
// clock on the same frame schedule as the hosted program, pausing after each
// frame so that the two can be compared in step.
#pragma once

#include <cstdint>
#include <span>

#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "tests/harness/com_runner.h"

namespace com {

class ComFrames {
 public:
  // Frames are numbered as pc::FrameSchedule numbers them; a keystroke is
  // typed in time for the program to end right after `last_frame`.
  ComFrames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame, pc::FrameSink sink,
            bool count_instructions = false);

  // Runs on until `sink` has been called for the next frame (true) or the
  // program has ended (false).
  bool step();
  // Runs to the end.
  Outcome finish();

  ComRunner& runner() { return runner_; }
  pc::Machine& machine() { return machine_; }

 private:
  void show(std::int64_t frame);

  pc::VirtualClock clock_;
  pc::Machine machine_{clock_};
  ComRunner runner_;
  pc::FrameSink sink_;
  pc::FrameSchedule schedule_;
  bool shown_ = false;
};

// Runs the program to the end, calling `sink` for every frame from
// `first_frame` to `last_frame`.
Outcome run_frames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame,
                   const pc::FrameSink& sink);

}  // namespace com
