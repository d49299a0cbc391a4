// SPDX-License-Identifier: MIT
// Runs the advertisement on the software PC in a desktop window, paced by the
// host's monotonic clock at the display's real refresh rate.
#pragma once

#include <cstdint>
#include <functional>

#include "frontends/window/text_output.h"
#include "softpc/machine.h"

namespace windowed {

// One picture shown at a retrace: when the retrace began and when the
// picture had been handed to the window system, in ns of the machine's clock.
struct FrameTiming {
  std::int64_t retrace;  // number of the retrace since power-on
  std::int64_t deadline;
  std::int64_t presented;
};

struct Options {
  // Starts in full screen (F11 and Alt+Enter still switch).
  bool full_screen = false;
  // Called after each picture presented at a retrace (none while the window is hidden).
  std::function<void(pc::Machine&, const FrameTiming&)> on_presented;
};

// Opens the window, runs the program until it ends and returns the process
// exit status: the program's own, 0 when the window is closed, 128 + the
// signal number for SIGINT, SIGTERM or SIGHUP. Throws process::Error when
// no window can be opened. Standard output that takes the text (see
// takes_the_text) gets the program's text instead of the screen.
int run(const Options& options = {});

}  // namespace windowed
