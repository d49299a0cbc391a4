// SPDX-License-Identifier: MIT
// Runs the advertisement on the software PC in advert.exe's window, or in
// the screen saver's, paced by the performance counter at mode 12h's own
// refresh rate.
#pragma once

#include <functional>
#include <vector>

#include "frontends/win32/window.h"

namespace win32 {

struct RunOptions {
  bool full_screen = false;
  std::vector<IconPicture> icons;
};

// Opens the window, runs the program until it ends and returns the process
// exit status: the program's own, 0 when the window is closed, 1 when no
// window can be opened (after saying why). Standard output that takes the
// text (stdout_takes_the_text) gets it instead of the screen.
int run_in_window(const RunOptions& options);

// What a window does in a paced run.
struct PacedWindow {
  // Takes the window's messages, typing keys into the keyboard given; true
  // once the run should end, with status 0.
  std::function<bool(pc::Keyboard&)> take_messages;
  // Shows the machine's screen.
  std::function<void(const pc::Machine&)> present;
  // The text goes to standard output rather than the screen.
  bool text_to_stdout = false;
};

// Runs the program until it ends or the window says so, and returns the
// exit status. Each frame is shown at its retrace; one whose next retrace
// has begun already (after a window was dragged, which holds the messages
// up) is not drawn, so that the frames catch up.
int run_paced(const PacedWindow& window);

}  // namespace win32
