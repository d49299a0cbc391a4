// SPDX-License-Identifier: MIT
// The live run that both programs' displays share: every frame until the
// program ends, on the machine's clock, with an ending signal ending it at
// the next frame.
#pragma once

#include "frontends/process/live_display.h"
#include "frontends/process/process.h"
#include "softpc/clock.h"

namespace process {

// Ends the run with the status a shell reports once an ending signal has
// come (catch_ending_signals).
inline void end_if_signalled() {
  if (caught_signal) throw pc::ProcessExit{status_after_signal(caught_signal)};
}

// Runs the program as run_display does and returns its exit status, at once
// where an ending signal came while the display opened.
inline int run_live(pc::Clock& clock, const LiveDisplay& display) {
  if (caught_signal) return status_after_signal(caught_signal);
  return run_display(clock, display);
}

}  // namespace process
