// SPDX-License-Identifier: MIT
#include "frontends/window/windowed_run.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "frontends/process/error.h"
#include "frontends/process/live_run.h"
#include "frontends/process/process.h"
#include "frontends/window/window_sdl.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/input_status.h"
#include "softpc/program.h"

namespace windowed {

namespace {

constexpr int closed_status = process::code(process::Exit::success);
constexpr int stdout_fd = 1;

// As DOS does: the bytes go out unchanged and a failed write is ignored. A
// signal ends a write that waits on a full pipe, and the program with it.
void write_stdout(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(stdout_fd, bytes, count);
    if (written < 0) {
      if (errno != EINTR) return;
      process::end_if_signalled();
      continue;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace

int run(const Options& options) {
  process::catch_ending_signals();
  Window window;
  std::string failure = window.open("advert", options.full_screen);
  if (!failure.empty())
    throw process::Error("cannot open a window (" + failure +
                         "); without a display, advert-export writes the frames as pictures: advert-export "
                         "--frame N -o FILE.png");
  pc::MonotonicClock clock;
  process::LiveDisplay display;
  display.take_events = [&](pc::Machine& m) {
    process::end_if_signalled();
    if (window.pump_events(m.keyboard)) throw pc::ProcessExit{closed_status};
    process::end_if_signalled();
  };
  // Each frame shown at its retrace while the window can be seen.
  display.present = [&](pc::Machine& m, std::optional<std::int64_t> frame) {
    if (frame && !window.is_visible()) return;
    window.present(m);
    if (frame && options.on_presented) {
      std::int64_t retrace = m.status.last_retrace_frame();
      options.on_presented(m, FrameTiming{retrace, pc::retrace_start_time(retrace), clock.now()});
    }
  };
  display.prepare = [&](pc::Machine& machine) {
    if (takes_the_text(stdout_fd)) machine.redirected_stdout = write_stdout;
  };
  return process::run_live(clock, display);
}

}  // namespace windowed
