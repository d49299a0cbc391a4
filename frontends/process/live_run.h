// The live run that both programs' displays share: every frame until the
// program ends, on the machine's clock, with an ending signal ending it at
// the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "frontends/process/process.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace process {

// Ends the run with the status a shell reports once an ending signal has
// come (catch_ending_signals).
inline void end_if_signalled() {
  if (caught_signal) throw pc::ProcessExit{status_after_signal(caught_signal)};
}

// What a display does in a live run.
struct LiveDisplay {
  // Takes the host's events; throws pc::ProcessExit to end the run.
  std::function<void(pc::Machine&)> take_events;
  // Shows the screen: after frame `frame`, or (unset) as the mode set left it.
  std::function<void(pc::Machine&, std::optional<std::int64_t> frame)> present;
  // Sets further hooks on the machine before the program starts.
  std::function<void(pc::Machine&)> prepare;
};

// Runs the program until it ends and returns its exit status (at once where
// an ending signal came while the display opened). The display
// takes its events and shows the screen at every frame's retrace, and also
// right after the mode set, so that the cleared screen shows at once and
// keys typed while the display opened reach the buffer before the message
// is printed (a Ctrl+C there ends the program, as on DOS).
inline int run_live(pc::Clock& clock, const LiveDisplay& display) {
  if (caught_signal) return status_after_signal(caught_signal);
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
