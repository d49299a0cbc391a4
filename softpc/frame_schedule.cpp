// SPDX-License-Identifier: MIT
#include "softpc/frame_schedule.h"

#include <algorithm>

#include "platform/vga_regs.h"
#include "softpc/input_status.h"
#include "softpc/program.h"

namespace pc {

FrameSchedule::FrameSchedule(Machine& machine, FrameRange range, FrameSink sink)
    : machine_(machine), range_(range), sink_(std::move(sink)) {
  machine_.on_retrace = [this](Machine&) { at_retrace(); };
  machine_.before_mode_set = [this](Machine&, std::uint8_t new_mode) { before_mode_set(new_mode); };
}

FrameSchedule::~FrameSchedule() {
  machine_.on_retrace = nullptr;
  machine_.before_mode_set = nullptr;
}

void FrameSchedule::show(std::int64_t frame) {
  if (frame >= range_.first && (!range_.last || frame <= *range_.last)) sink_(frame, machine_);
}

// The program polls for a key after each frame's passes, so a key typed
// during the retrace before frame n ends it after frame n; frame 0 is only
// seen at the first retrace, and one frame is always drawn.
void FrameSchedule::at_retrace() {
  ++retraces_;
  show(retraces_ - 1);  // the screen after frame retraces_ - 1
  if (range_.last && retraces_ == std::max<std::int64_t>(*range_.last, 1)) machine_.keyboard.push(enter_keystroke);
}

// The last frame's screen is only ever seen as the program leaves graphics mode.
void FrameSchedule::before_mode_set(std::uint8_t new_mode) {
  if (new_mode == vga::mode_text_80x25 && range_.last && *range_.last >= 1) show(*range_.last);
}

int run_frames(Clock& clock, FrameRange range, const FrameSink& sink, const std::function<void(Machine&)>& prepare) {
  Machine machine(clock);
  FrameSchedule schedule(machine, range, sink);
  if (prepare) prepare(machine);
  return run_program(machine);
}

SteppedRun::SteppedRun(Clock& clock, FrameRange range, FrameSink sink)
    : machine_(clock), schedule_(machine_, range, std::move(sink)), program_(machine_) {}

bool SteppedRun::run_until(std::int64_t time) {
  while (!ended() && retrace_start_time(machine_.status.last_retrace_frame() + 1) <= time) run_frame();
  return !ended();
}

int run_headless(std::int64_t first, std::int64_t last, const FrameSink& sink) {
  VirtualClock clock;
  return run_frames(clock, FrameRange{first, last}, sink);
}

}  // namespace pc
