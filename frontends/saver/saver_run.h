// SPDX-License-Identifier: MIT
// The advertisement as a screen saver: the software PC's screen drawn into
// a window that another program owns, at the display's real refresh rate,
// until a signal ends it.
#pragma once

#include <optional>
#include <string>

#include "frontends/saver/saver_x11.h"

namespace saver {

// A window id as a command line or the environment gives it: decimal, or
// hexadecimal after 0x, as xwininfo and XScreenSaver write them.
std::optional<unsigned long> parse_window_id(const std::string& text);

// Where to draw, from the options and the environment: the window that
// --window-id names; else the one XSCREENSAVER_WINDOW names, as
// XScreenSaver's daemon sets it for the programs it starts (they are told
// --root, and the daemon's window is the screen's root for them); else the
// root window with --root. No target: advert opens a window of its own.
struct TargetChoice {
  std::optional<Target> target;
  std::string error;  // an id that is not a number, for one line on stderr
};
TargetChoice choose_target(bool root, const std::optional<std::string>& window_id);

// Draws into the target until a signal ends it and returns the process
// exit status: 128 + the signal's number for SIGINT, SIGTERM or SIGHUP.
// Throws process::Error when there is no display or the window went away
// (Exit::failure) or when the window cannot be had (Exit::usage). No
// keys are read (the daemon has them) and the text always shows on the
// screen: a screen saver's output goes to its daemon's log.
int run(const Target& target);

}  // namespace saver
