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

int run_in_window(const RunOptions& options) {
  Window window;
  const std::string failure = window.open("advert", options.full_screen, options.icons);
  if (!failure.empty()) {
    report("advert", "advert: cannot open a window (" + failure + ")");
    return no_window_status;
  }
  QpcClock clock;
  process::LiveDisplay display;
  display.take_events = [&](pc::Machine& m) {
    if (window.pump_messages(m.keyboard)) throw pc::ProcessExit{closed_status};
  };
  // Each frame shown at its retrace while the window can be seen; one whose
  // next retrace has begun already (after the window was dragged, which
  // holds the messages up) is not drawn, so that the frames catch up.
  display.present = [&](pc::Machine& m, std::optional<std::int64_t> frame) {
    if (frame && clock.now() >= pc::retrace_start_time(m.status.last_retrace_frame() + 1)) return;
    window.present(m);
  };
  display.prepare = [&](pc::Machine& machine) {
    if (stdout_takes_the_text()) machine.redirected_stdout = write_stdout;
  };
  return process::run_display(clock, display);
}

}  // namespace win32
