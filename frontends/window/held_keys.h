// SPDX-License-Identifier: MIT
// Which key presses count: only those of keys that went down while the
// window had focus, as a key gives the BIOS a keystroke only when it goes
// down. The X server repeats a key that it holds down into whatever window
// gains focus, and SDL reports the first repeat as a fresh press: a key held
// as focus arrives stores nothing, neither then nor as it repeats, until it
// has been released.
#pragma once

#include <bitset>

union SDL_Event;

namespace windowed {

class HeldKeys {
 public:
  // Follows the window system's own events (SDL_SYSWMEVENT), which SDL hands
  // on just before the key event that it makes of each.
  void window_system_event(const SDL_Event& event);

  // Whether the key press that SDL reports now counts.
  bool press_counts();

 private:
  static constexpr int keycodes = 256;
  std::bitset<keycodes> held_before_focus_;
  std::bitset<keycodes> down_with_focus_;
  bool press_of_held_key_ = false;
};

}  // namespace windowed
