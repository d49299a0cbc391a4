// SPDX-License-Identifier: MIT
// Runs the advertisement on the software PC in advert.exe's window, paced by
// the performance counter at mode 12h's own refresh rate.
#pragma once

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

}  // namespace win32
