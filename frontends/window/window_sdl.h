// SPDX-License-Identifier: MIT
// The software PC's monitor and keyboard on the host: a desktop window that
// shows the scan-out and takes key presses. The window system stays behind
// this header.
#pragma once

#include <memory>
#include <string>

#include "softpc/keyboard.h"
#include "softpc/machine.h"

namespace windowed {

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens a 640x480 window titled `title`, in full screen if `full_screen`,
  // with the advertisement's icon. Returns an empty string, or why no window
  // could be opened.
  std::string open(const char* title, bool full_screen = false);

  // Shows the machine's picture now, scaled by whole multiples where the
  // window allows. Does nothing while the window cannot be seen.
  void present(const pc::Machine& machine);

  // Handles what the window system has sent: key presses become keystrokes
  // in `keyboard` (only of keys that went down while the window had focus),
  // F11 and Alt+Enter switch full screen, and the pointer is hidden in full
  // screen and shown again in a window. True when the window was asked to
  // close.
  bool pump_events(pc::Keyboard& keyboard);

  // False while the window is minimised or hidden.
  bool is_visible() const;

  // Whether the window fills the screen; the pointer is hidden while it does.
  bool is_full_screen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace windowed
