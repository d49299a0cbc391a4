// SPDX-License-Identifier: MIT
// Host key presses turned into the keystrokes that the PC BIOS keyboard
// interrupt stores in its buffer: a 101-key enhanced keyboard with the US
// layout, scan code set 1. Free of any window system, so it can be tested alone.
#pragma once

#include <cstdint>
#include <optional>

#include "softpc/keyboard.h"

namespace pc::keys {

// Host keys by their USB HID keyboard usage, the numbering SDL's scancodes use too.
namespace usage {
inline constexpr std::uint16_t a = 0x04;  // a-z: 04h-1Dh
inline constexpr std::uint16_t z = 0x1D;
inline constexpr std::uint16_t digit_1 = 0x1E;  // 1-9: 1Eh-26h
inline constexpr std::uint16_t digit_0 = 0x27;
inline constexpr std::uint16_t enter = 0x28;
inline constexpr std::uint16_t escape = 0x29;
inline constexpr std::uint16_t backspace = 0x2A;
inline constexpr std::uint16_t tab = 0x2B;
inline constexpr std::uint16_t space = 0x2C;
inline constexpr std::uint16_t minus = 0x2D;
inline constexpr std::uint16_t equals = 0x2E;
inline constexpr std::uint16_t left_bracket = 0x2F;
inline constexpr std::uint16_t right_bracket = 0x30;
inline constexpr std::uint16_t backslash = 0x31;
inline constexpr std::uint16_t non_us_hash = 0x32;  // reported for the backslash key by some keyboards
inline constexpr std::uint16_t semicolon = 0x33;
inline constexpr std::uint16_t apostrophe = 0x34;
inline constexpr std::uint16_t grave = 0x35;
inline constexpr std::uint16_t comma = 0x36;
inline constexpr std::uint16_t period = 0x37;
inline constexpr std::uint16_t slash = 0x38;
inline constexpr std::uint16_t caps_lock = 0x39;
inline constexpr std::uint16_t f1 = 0x3A;  // F1-F12: 3Ah-45h
inline constexpr std::uint16_t f10 = 0x43;
inline constexpr std::uint16_t f11 = 0x44;
inline constexpr std::uint16_t f12 = 0x45;
inline constexpr std::uint16_t print_screen = 0x46;
inline constexpr std::uint16_t scroll_lock = 0x47;
inline constexpr std::uint16_t pause = 0x48;
inline constexpr std::uint16_t insert = 0x49;
inline constexpr std::uint16_t home = 0x4A;
inline constexpr std::uint16_t page_up = 0x4B;
inline constexpr std::uint16_t delete_key = 0x4C;
inline constexpr std::uint16_t end = 0x4D;
inline constexpr std::uint16_t page_down = 0x4E;
inline constexpr std::uint16_t right = 0x4F;
inline constexpr std::uint16_t left = 0x50;
inline constexpr std::uint16_t down = 0x51;
inline constexpr std::uint16_t up = 0x52;
inline constexpr std::uint16_t num_lock = 0x53;
inline constexpr std::uint16_t keypad_divide = 0x54;
inline constexpr std::uint16_t keypad_multiply = 0x55;
inline constexpr std::uint16_t keypad_minus = 0x56;
inline constexpr std::uint16_t keypad_plus = 0x57;
inline constexpr std::uint16_t keypad_enter = 0x58;
inline constexpr std::uint16_t keypad_1 = 0x59;  // keypad 1-9: 59h-61h
inline constexpr std::uint16_t keypad_9 = 0x61;
inline constexpr std::uint16_t keypad_0 = 0x62;
inline constexpr std::uint16_t keypad_period = 0x63;
inline constexpr std::uint16_t non_us_backslash = 0x64;  // the extra key of a 102-key keyboard
inline constexpr std::uint16_t left_ctrl = 0xE0;
inline constexpr std::uint16_t left_shift = 0xE1;
inline constexpr std::uint16_t left_alt = 0xE2;
inline constexpr std::uint16_t left_gui = 0xE3;
inline constexpr std::uint16_t right_ctrl = 0xE4;
inline constexpr std::uint16_t right_shift = 0xE5;
inline constexpr std::uint16_t right_alt = 0xE6;
inline constexpr std::uint16_t right_gui = 0xE7;
}  // namespace usage

struct KeyPress {
  std::uint16_t usage = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The keystroke one press (or one typematic repeat) stores. Nothing for
// modifier and lock keys, for keys the BIOS acts on without storing a
// keystroke (Print Screen, Pause, Alt with keypad digits) and for
// combinations it ignores. Grey cursor keys give character 00h, as the
// standard read-key call returns them. Alt is looked at before Ctrl, and
// Ctrl before Shift, as in the BIOS.
std::optional<Keystroke> translate(const KeyPress& press);

// One press as the BIOS keyboard interrupt stores it: its keystroke, if any,
// after emptying the buffer for Ctrl+Break. A full buffer loses it, as the
// BIOS does with a beep.
void type(const KeyPress& press, Keyboard& keyboard);

}  // namespace pc::keys
