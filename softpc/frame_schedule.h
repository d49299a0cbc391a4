// SPDX-License-Identifier: MIT
// The one way frames are run: which retrace shows which frame, and when the
// ending key is typed. Every front-end and the DOS harness hook a machine with
// it; each chooses only the machine's clock and what it does with a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "softpc/machine.h"
#include "softpc/program.h"

namespace pc {

// Frame 0 is the screen after start-up; frame n >= 1 the screen after the
// n-th frame's passes.
using FrameSink = std::function<void(std::int64_t frame, Machine& machine)>;

struct FrameRange {
  std::int64_t first = 0;
  // Unset: every frame until the program ends by itself (a key the user types).
  std::optional<std::int64_t> last;
};

class FrameSchedule {
 public:
  // Hooks `machine` (its retrace and mode-switch hooks) for as long as the
  // schedule lives. With a last frame, a keystroke is typed in time for the
  // program to end right after drawing it.
  FrameSchedule(Machine& machine, FrameRange range, FrameSink sink);
  ~FrameSchedule();
  FrameSchedule(const FrameSchedule&) = delete;
  FrameSchedule& operator=(const FrameSchedule&) = delete;

 private:
  void at_retrace();
  void before_mode_set(std::uint8_t new_mode);
  void show(std::int64_t frame);

  Machine& machine_;
  FrameRange range_;
  FrameSink sink_;
  std::int64_t retraces_ = 0;
};

// The program run a stage at a time on a machine of its own, for a host
// whose event loop cannot block: the start-up, then frames one by one. The
// schedule numbers the frames and hands them to `sink` as for run_frames.
// Hooks other than the schedule's may be set on machine() before start_up.
class SteppedRun {
 public:
  SteppedRun(Clock& clock, FrameRange range, FrameSink sink);

  // Each is false once the program has ended.
  bool start_up() { return program_.start_up(); }
  // One pass of the frame loop: the wait for the next retrace, the frame,
  // the key poll, and the shut-down when a keystroke waits.
  bool run_frame() { return program_.run_frame(); }
  // Runs frames while the next retrace begins no later than `time`, in ns of
  // the clock.
  bool run_until(std::int64_t time);

  bool ended() const { return program_.ended(); }
  Machine& machine() { return machine_; }

 private:
  Machine machine_;
  FrameSchedule schedule_;
  SteppedProgram program_;
};

// Runs the program on a fresh machine with `clock` and hands it every frame
// of `range`; returns the program's exit status. `prepare` may set further
// hooks on the machine before the program starts.
int run_frames(Clock& clock, FrameRange range, const FrameSink& sink,
               const std::function<void(Machine&)>& prepare = {});

// Runs the program headless on a virtual clock, which jumps to every retrace
// at once, and hands it frames `first` to `last`.
int run_headless(std::int64_t first, std::int64_t last, const FrameSink& sink);

}  // namespace pc
