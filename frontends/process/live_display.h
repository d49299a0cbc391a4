// SPDX-License-Identifier: MIT
// The frames of a live run as a display takes them, free of the POSIX
// signals that live_run.h adds, so that every host's display runs them
// (Windows' too): every frame until the program ends, on the machine's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace process {

// What a display does in a live run.
struct LiveDisplay {
  // Takes the host's events; throws pc::ProcessExit to end the run.
  std::function<void(pc::Machine&)> take_events;
  // Shows the screen: after frame `frame`, or (unset) as the mode set left it.
  std::function<void(pc::Machine&, std::optional<std::int64_t> frame)> present;
  // Sets further hooks on the machine before the program starts.
  std::function<void(pc::Machine&)> prepare;
};

// Runs the program until it ends and returns its exit status. The display
// takes its events and shows the screen at every frame's retrace, and also
// right after the mode set, so that the cleared screen shows at once and
// keys typed while the display opened reach the buffer before the message
// is printed (a Ctrl+C there ends the program, as on DOS).
inline int run_display(pc::Clock& clock, const LiveDisplay& display) {
  return pc::run_frames(
      clock, pc::FrameRange{},
      [&](std::int64_t frame, pc::Machine& m) {
        display.take_events(m);
        display.present(m, frame);
      },
      [&](pc::Machine& machine) {
        if (display.prepare) display.prepare(machine);
        machine.after_mode_set = [&](pc::Machine& m) {
          display.take_events(m);
          display.present(m, std::nullopt);
        };
      });
}

}  // namespace process
