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

// Scan codes the enhanced keyboard adds for F11 and F12 (plain, Shift, Ctrl,
// Alt); the original key-waiting and read-key calls leave them out.
inline bool is_enhanced_only(Keystroke key) { return key.scan >= 0x85 && key.scan <= 0x8C; }

inline constexpr std::uint8_t ctrl_c_character = 0x03;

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
