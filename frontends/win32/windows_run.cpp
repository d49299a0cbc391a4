// SPDX-License-Identifier: MIT
#include "frontends/win32/windows_run.h"

#include <string>

#include "frontends/process/live_display.h"
#include "frontends/win32/qpc_clock.h"
#include "frontends/win32/standard_streams.h"
#include "softpc/input_status.h"
#include "softpc/program.h"

namespace win32 {

namespace {
constexpr int no_window_status = 1;
constexpr int closed_status = 0;
}  // namespace

// The clock, the display and the caller's window are captured by reference, which holds because
// run_display is done with them before this returns.
int run_paced(const PacedWindow& window) {
  QpcClock clock;
  process::LiveDisplay display;
  display.take_events = [&](pc::Machine& m) {
    // The exception leaves the run from inside the event callback, carrying the exit status with
    // it.
    if (window.take_messages(m.keyboard)) throw pc::ProcessExit{closed_status};
  };
  display.present = [&](pc::Machine& m, std::optional<std::int64_t> frame) {
    // If the last retrace was frame 100 and frame 101's start time has already come, the picture
    // is skipped. A call without a frame is drawn however late it is.
    if (frame && clock.now() >= pc::retrace_start_time(m.status.last_retrace_frame() + 1)) return;
    window.present(m);
  };
  display.prepare = [&](pc::Machine& machine) {
    if (window.text_to_stdout) machine.redirected_stdout = write_stdout;
  };
  return process::run_display(clock, display);
}

int run_in_window(const RunOptions& options) {
  Window window;
  const std::string failure = window.open("advert", options.full_screen, options.icons);
  if (!failure.empty()) {
    report("advert", "advert: cannot open a window (" + failure + ")");
    return no_window_status;
  }
  PacedWindow paced;
  paced.take_messages = [&](pc::Keyboard& keyboard) { return window.pump_messages(keyboard); };
  paced.present = [&](const pc::Machine& m) { window.present(m); };
  // Settled once, before the run starts; run_paced then hooks write_stdout into the machine only
  // if this is true.
  paced.text_to_stdout = stdout_takes_the_text();
  return run_paced(paced);
}

}  // namespace win32
