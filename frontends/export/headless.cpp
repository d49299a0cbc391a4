#include "frontends/export/headless.h"

#include <algorithm>

#include "platform/vga_regs.h"
#include "softpc/clock.h"
#include "softpc/program.h"

namespace exporter {

namespace {
constexpr pc::Keystroke enter_key{0x1C, 0x0D};
}

void run_frames(std::int64_t first_frame, std::int64_t last_frame, const FrameSink& sink) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  // The program polls for a key after each frame's passes, so a key typed
  // during the retrace before frame n ends it after frame n; frame 0 is only
  // seen at the first retrace, and one frame is always drawn.
  const std::int64_t key_retrace = std::max<std::int64_t>(last_frame, 1);
  std::int64_t retraces = 0;

  machine.on_retrace = [&](pc::Machine& m) {
    ++retraces;
    std::int64_t shown = retraces - 1;  // the screen after frame `shown`
    if (shown >= first_frame && shown <= last_frame) sink(shown, m);
    if (retraces == key_retrace) m.keyboard.push(enter_key);
  };
  // The last frame's screen is only ever seen as the program leaves graphics mode.
  machine.before_mode_set = [&](pc::Machine& m, std::uint8_t new_mode) {
    if (new_mode == vga::mode_text_80x25 && last_frame >= 1 && last_frame >= first_frame) sink(last_frame, m);
  };
  pc::run_program(machine);
}

}  // namespace exporter
