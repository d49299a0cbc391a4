// Runs the advertisement headless on a virtual clock and hands each frame's
// screen to the caller.
#pragma once

#include <cstdint>
#include <functional>

#include "softpc/machine.h"

namespace exporter {

// Frame 0 is the screen after start-up; frame n >= 1 the screen after the
// n-th frame's passes.
using FrameSink = std::function<void(std::int64_t frame, const pc::Machine& machine)>;

// Runs the program until just after `last_frame` and calls `sink` for every
// frame from `first_frame` to `last_frame`, in order. A keystroke is typed in
// time for the program to end right after drawing `last_frame`.
void run_frames(std::int64_t first_frame, std::int64_t last_frame, const FrameSink& sink);

}  // namespace exporter
