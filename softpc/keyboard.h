// SPDX-License-Identifier: MIT
// BIOS keyboard buffer: room for 15 keystrokes, as in the BIOS data area's
// 16-slot ring with one slot always free.
#pragma once

#include <cstdint>

namespace pc {

struct Keystroke {
  std::uint8_t scan = 0;
  std::uint8_t character = 0;
  bool operator==(const Keystroke&) const = default;
};

inline constexpr int keyboard_slots = 16;
inline constexpr int keyboard_capacity = keyboard_slots - 1;

// Keystrokes that only the enhanced keyboard's calls report: F11 and F12
// (plain, Shift, Ctrl, Alt) from 85h to 8Ch, the Ctrl and Alt combinations of
// the cursor and keypad keys and Ctrl/Alt+Tab up to A6h, and the Alt
// combinations the original keyboard had no code for, all with character 00h.
// The original key-waiting and read-key calls leave them out.
inline constexpr std::uint8_t first_enhanced_scan = 0x85;
inline constexpr std::uint8_t last_enhanced_scan = 0xA6;
inline constexpr std::uint8_t enhanced_alt_scans[] = {0x01, 0x0E, 0x1A, 0x1B, 0x1C, 0x27, 0x28,
                                                      0x29, 0x33, 0x34, 0x35, 0x37, 0x4A, 0x4E};
inline bool is_enhanced_only(Keystroke key) {
  if (key.character != 0) return false;
  if (key.scan >= first_enhanced_scan && key.scan <= last_enhanced_scan) return true;
  for (std::uint8_t scan : enhanced_alt_scans)
    if (key.scan == scan) return true;
  return false;
}

inline constexpr std::uint8_t ctrl_c_character = 0x03;
// What Ctrl+Break leaves in the buffer, after the BIOS has emptied it.
inline constexpr Keystroke break_keystroke{0x00, 0x00};
// Enter: scan code 1Ch, carriage return.
inline constexpr Keystroke enter_keystroke{0x1C, 0x0D};

class Keyboard {
 public:
  // False when the buffer is full: the keystroke is lost, as the BIOS would beep.
  bool push(Keystroke key);
  // Key waiting (INT 16h, AH = 01h): drops F11/F12 keystrokes at the head.
  bool key_waiting();
  // The keystroke at the head, without removing it; key_waiting() must be true.
  Keystroke peek() const { return slots_[head_]; }
  // Read key (INT 16h, AH = 00h). The model never blocks: an empty buffer reads as 0.
  Keystroke read();
  int size() const { return (tail_ - head_ + keyboard_slots) % keyboard_slots; }
  void clear() { head_ = tail_ = 0; }

 private:
  Keystroke slots_[keyboard_slots] = {};
  int head_ = 0;
  int tail_ = 0;
};

}  // namespace pc
