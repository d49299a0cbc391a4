// SPDX-License-Identifier: MIT
// Which key presses count: only those of keys that went down while the
// window had focus, as a key gives the BIOS a keystroke only when it goes
// down. A key held as the window gains focus (Enter let go after starting
// the program from a console) reaches it as a repeat, and stores nothing,
// neither then nor as it repeats, until it has been released. Free of
// windows.h, so that it can be checked on any host.
#pragma once

#include <bitset>
#include <cstdint>

namespace win32 {

class HeldKeys {
 public:
  // A key-down message of the key with scan code `key` (set 1, 100h and up
  // for the E0h-prefixed keys); `was_down` is the message's previous key state
  // (bit 30 of lParam): set for a repeat. Whether it counts.
  bool press_counts(std::uint16_t key, bool was_down);
  void released(std::uint16_t key);
  // The window gained focus with `key` held down: its presses store nothing
  // until it has been released, whatever the messages say of its state.
  void held_at_focus(std::uint16_t key) { held_before_focus_[key % keys] = true; }
  // The window lost focus: whatever is held when it comes back was not pressed with it.
  void focus_lost() { down_with_focus_.reset(); }

 private:
  static constexpr int keys = 512;
  std::bitset<keys> down_with_focus_;
  std::bitset<keys> held_before_focus_;
};

}  // namespace win32
