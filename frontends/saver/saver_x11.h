// SPDX-License-Identifier: MIT
// The software PC's monitor as a screen saver shows it: drawn into an X
// window that another program owns (the root window, or the one that a
// screen saver daemon made), through Xlib and, where the X server shares
// memory with us, MIT-SHM. Xlib stays behind this header.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "softpc/machine.h"

namespace saver {

// The window to draw into: the root window of the display's default
// screen, or a window by its X resource id.
struct Target {
  std::optional<unsigned long> window;  // unset: the root window
  // Where the id came from, for messages: "--window-id" or "XSCREENSAVER_WINDOW".
  std::string named_by;
};

class TargetWindow {
 public:
  TargetWindow();
  ~TargetWindow();
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  // Connects to the X server and takes the window. Its events (size,
  // exposure, destruction) are followed; its keys and pointer are not read.
  // Throws process::Error: with Exit::failure when there is no X server
  // to connect to, Exit::usage when the window does not exist or cannot
  // be drawn on.
  void open(const Target& target);

  // Shows the machine's picture now, placed for the window's size as it
  // stands. Does nothing while the window is not mapped.
  void present(const pc::Machine& machine);

  // Follows what the X server has sent about the window. Throws
  // process::Error (Exit::failure) once the window, or the X server, has
  // gone away.
  void pump_events();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace saver
