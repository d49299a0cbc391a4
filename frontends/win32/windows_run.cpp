#include "frontends/win32/windows_run.h"

#include <string>

#include "frontends/win32/qpc_clock.h"
#include "frontends/win32/standard_streams.h"
#include "softpc/frame_schedule.h"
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
  auto take_messages = [&](pc::Machine& m) {
    if (window.pump_messages(m.keyboard)) throw pc::ProcessExit{closed_status};
  };
  // Every frame until the user ends the program, each shown at its retrace;
  // one whose next retrace has begun already (after the window was dragged,
  // which holds the messages up) is not drawn, so that the frames catch up.
  auto show = [&](std::int64_t, pc::Machine& m) {
    take_messages(m);
    if (clock.now() >= pc::retrace_start_time(m.status.last_retrace_frame() + 1)) return;
    window.present(m);
  };
  return pc::run_frames(clock, pc::FrameRange{}, show, [&](pc::Machine& machine) {
    if (stdout_takes_the_text()) machine.redirected_stdout = write_stdout;
    // Keys typed while the window opened reach the buffer before the message
    // is printed, so that a Ctrl+C there ends the program as on DOS.
    machine.after_mode_set = [&](pc::Machine& m) {
      take_messages(m);
      window.present(m);
    };
  });
}

}  // namespace win32
