// SPDX-License-Identifier: MIT
#include "tests/harness/com_frames.h"

namespace com {

// Steps a program frame by frame: while runner_ executes it, schedule_ calls show(), which passes
// the frame to the sink, sets shown_ and pauses the runner, so that step() regains control.
ComFrames::ComFrames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame,
                     pc::FrameSink sink, bool count_instructions)
    : runner_(machine_, image, count_instructions),
      sink_(std::move(sink)),
      schedule_(machine_, pc::FrameRange{first_frame, last_frame},
                [this](std::int64_t frame, pc::Machine&) { show(frame); }) {}

void ComFrames::show(std::int64_t frame) {
  sink_(frame, machine_);
  shown_ = true;
  runner_.pause();
}

bool ComFrames::step() {
  shown_ = false;
  while (!shown_ && !runner_.ended()) runner_.run();
  return shown_;
}

Outcome ComFrames::finish() {
  while (!runner_.ended()) runner_.run();
  // Shown frames pause the runner, hence the loop above; after the end, run() executes nothing
  // more and returns the stored outcome.
  return runner_.run();
}

Outcome run_frames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame,
                   const pc::FrameSink& sink) {
  ComFrames frames(image, first_frame, last_frame, sink);
  return frames.finish();
}

}  // namespace com
