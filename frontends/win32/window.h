// SPDX-License-Identifier: MIT
// advert.exe's window: a resizable window (not below 640x480 of drawable
// area) that shows the software PC's screen, F11 and Alt+Enter switching
// it to a borderless window over the whole monitor and back, and that turns
// the key presses it gets into the BIOS's keystrokes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/win32/icons.h"
#include "softpc/keyboard.h"
#include "softpc/machine.h"

namespace win32 {

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens and shows the window; an empty string, or why it failed.
  std::string open(const char* title, bool full_screen, const std::vector<IconPicture>& icons);
  // Handles the messages that wait, typing the counted key presses into
  // `keyboard`; true once the window has been asked to close.
  bool pump_messages(pc::Keyboard& keyboard);
  void present(const pc::Machine& machine);
  bool is_visible() const;
  bool is_full_screen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace win32
