// SPDX-License-Identifier: MIT
#include "softpc/keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "softpc/keyboard.h"

namespace {

// Host keys by USB HID usage, written out from the HID usage tables.
enum Usage : std::uint16_t {
  hid_a = 0x04,
  hid_c = 0x06,
  hid_q = 0x14,
  hid_z = 0x1D,
  hid_1 = 0x1E,
  hid_2 = 0x1F,
  hid_6 = 0x23,
  hid_0 = 0x27,
  hid_enter = 0x28,
  hid_escape = 0x29,
  hid_backspace = 0x2A,
  hid_tab = 0x2B,
  hid_space = 0x2C,
  hid_minus = 0x2D,
  hid_equals = 0x2E,
  hid_left_bracket = 0x2F,
  hid_backslash = 0x31,
  hid_semicolon = 0x33,
  hid_apostrophe = 0x34,
  hid_grave = 0x35,
  hid_comma = 0x36,
  hid_slash = 0x38,
  hid_caps_lock = 0x39,
  hid_f1 = 0x3A,
  hid_f10 = 0x43,
  hid_f11 = 0x44,
  hid_f12 = 0x45,
  hid_print_screen = 0x46,
  hid_scroll_lock = 0x47,
  hid_pause = 0x48,
  hid_insert = 0x49,
  hid_home = 0x4A,
  hid_page_up = 0x4B,
  hid_delete = 0x4C,
  hid_end = 0x4D,
  hid_page_down = 0x4E,
  hid_right = 0x4F,
  hid_left = 0x50,
  hid_down = 0x51,
  hid_up = 0x52,
  hid_num_lock = 0x53,
  hid_kp_divide = 0x54,
  hid_kp_multiply = 0x55,
  hid_kp_minus = 0x56,
  hid_kp_plus = 0x57,
  hid_kp_enter = 0x58,
  hid_kp_1 = 0x59,
  hid_kp_5 = 0x5D,
  hid_kp_7 = 0x5F,
  hid_kp_8 = 0x60,
  hid_kp_0 = 0x62,
  hid_kp_period = 0x63,
  hid_left_ctrl = 0xE0,
  hid_left_shift = 0xE1,
  hid_left_alt = 0xE2,
  hid_left_gui = 0xE3,
  hid_right_ctrl = 0xE4,
  hid_right_shift = 0xE5,
  hid_right_alt = 0xE6,
};

enum Mods : unsigned { none = 0, shift = 1, ctrl = 2, alt = 4, caps = 8, num = 16 };

struct Case {
  std::uint16_t usage;
  unsigned mods;
  int expected;  // scan << 8 | character as INT 16h returns it, or -1 for no keystroke
};

// From the PC BIOS keystroke tables (101-key keyboard, US layout).
constexpr Case cases[] = {
    // Letters: a, A, Ctrl (01h-1Ah), Alt (character 0), Caps Lock and Shift with it.
    {hid_a, none, 0x1E61},
    {hid_a, shift, 0x1E41},
    {hid_a, ctrl, 0x1E01},
    {hid_a, alt, 0x1E00},
    {hid_a, caps, 0x1E41},
    {hid_a, caps | shift, 0x1E61},
    {hid_a, caps | ctrl, 0x1E01},
    {hid_z, none, 0x2C7A},
    {hid_z, ctrl, 0x2C1A},
    {hid_q, shift, 0x1051},
    {hid_q, alt, 0x1000},
    {hid_c, ctrl, 0x2E03},  // Ctrl+C: the DOS break character
    {hid_c, ctrl | shift, 0x2E03},
    // Digit row.
    {hid_1, none, 0x0231},
    {hid_1, shift, 0x0221},
    {hid_1, ctrl, -1},
    {hid_1, alt, 0x7800},
    {hid_2, shift, 0x0340},
    {hid_2, ctrl, 0x0300},
    {hid_6, shift, 0x075E},
    {hid_6, ctrl, 0x071E},
    {hid_0, none, 0x0B30},
    {hid_0, alt, 0x8100},
    {hid_minus, ctrl, 0x0C1F},
    {hid_minus, alt, 0x8200},
    {hid_equals, shift, 0x0D2B},
    {hid_equals, alt, 0x8300},
    // Control keys.
    {hid_enter, none, 0x1C0D},
    {hid_enter, ctrl, 0x1C0A},
    {hid_escape, none, 0x011B},
    {hid_escape, alt, 0x0100},
    {hid_backspace, none, 0x0E08},
    {hid_backspace, ctrl, 0x0E7F},
    {hid_tab, none, 0x0F09},
    {hid_tab, shift, 0x0F00},
    {hid_tab, ctrl, 0x9400},
    {hid_space, none, 0x3920},
    {hid_space, alt, 0x3920},
    // Punctuation.
    {hid_left_bracket, ctrl, 0x1A1B},
    {hid_backslash, shift, 0x2B7C},
    {hid_backslash, ctrl, 0x2B1C},
    {hid_semicolon, shift, 0x273A},
    {hid_apostrophe, shift, 0x2822},
    {hid_grave, shift, 0x297E},
    {hid_comma, shift, 0x333C},
    {hid_slash, none, 0x352F},
    {hid_slash, ctrl, -1},
    // Function keys.
    {hid_f1, none, 0x3B00},
    {hid_f1, shift, 0x5400},
    {hid_f1, ctrl, 0x5E00},
    {hid_f1, alt, 0x6800},
    {hid_f10, none, 0x4400},
    {hid_f10, shift, 0x5D00},
    {hid_f10, ctrl, 0x6700},
    {hid_f10, alt, 0x7100},
    {hid_f11, none, 0x8500},
    {hid_f12, none, 0x8600},
    {hid_f12, shift, 0x8800},
    {hid_f12, alt, 0x8C00},
    // Grey cursor keys: Num Lock and Shift do not change them.
    {hid_up, none, 0x4800},
    {hid_up, num, 0x4800},
    {hid_up, ctrl, 0x8D00},
    {hid_left, ctrl, 0x7300},
    {hid_right, none, 0x4D00},
    {hid_down, none, 0x5000},
    {hid_home, ctrl, 0x7700},
    {hid_end, none, 0x4F00},
    {hid_page_up, ctrl, 0x8400},
    {hid_page_down, ctrl, 0x7600},
    {hid_insert, none, 0x5200},
    {hid_delete, shift, 0x5300},
    {hid_delete, alt, 0xA300},
    // Keypad: cursor keys without Num Lock, digits with it, Shift turning one into the other.
    {hid_kp_7, none, 0x4700},
    {hid_kp_7, num, 0x4737},
    {hid_kp_7, shift, 0x4737},
    {hid_kp_7, num | shift, 0x4700},
    {hid_kp_8, ctrl, 0x8D00},
    {hid_kp_1, num, 0x4F31},
    {hid_kp_0, num, 0x5230},
    {hid_kp_period, num, 0x532E},
    {hid_kp_5, none, -1},
    {hid_kp_5, num, 0x4C35},
    {hid_kp_5, ctrl, 0x8F00},
    {hid_kp_7, alt | num, -1},  // Alt with keypad digits types a character by its code on release
    {hid_kp_minus, none, 0x4A2D},
    {hid_kp_plus, shift, 0x4E2B},
    {hid_kp_multiply, none, 0x372A},
    {hid_kp_divide, none, 0x352F},
    {hid_kp_enter, none, 0x1C0D},
    {hid_kp_enter, ctrl, 0x1C0A},
    // Keys the BIOS acts on or ignores without storing anything.
    {hid_print_screen, none, -1},
    {hid_print_screen, ctrl, 0x7200},
    {hid_pause, none, -1},
    {hid_scroll_lock, none, -1},
    // Ctrl+Break.
    {hid_pause, ctrl, 0x0000},
    {hid_scroll_lock, ctrl, 0x0000},
    // Shift-type and lock keys alone.
    {hid_left_shift, shift, -1},
    {hid_right_shift, shift, -1},
    {hid_left_ctrl, ctrl, -1},
    {hid_right_ctrl, ctrl, -1},
    {hid_left_alt, alt, -1},
    {hid_right_alt, alt, -1},
    {hid_left_gui, none, -1},
    {hid_caps_lock, caps, -1},
    {hid_num_lock, num, -1},
    // Alt wins over Ctrl, Ctrl over Shift.
    {hid_a, ctrl | alt, 0x1E00},
    {hid_a, ctrl | shift, 0x1E01},
};

TEST(KeyTranslation, EachPressGivesTheBiosKeystroke) {
  for (const Case& c : cases) {
    pc::keys::KeyPress press;
    press.usage = c.usage;
    press.shift = c.mods & shift;
    press.ctrl = c.mods & ctrl;
    press.alt = c.mods & alt;
    press.caps_lock = c.mods & caps;
    press.num_lock = c.mods & num;
    std::optional<pc::Keystroke> key = pc::keys::translate(press);
    int got = key ? key->scan << 8 | key->character : -1;
    EXPECT_EQ(got, c.expected) << std::hex << "usage " << c.usage << " mods " << c.mods;
  }
}

TEST(KeyTranslation, EveryLetterKeyGivesItsLetter) {
  constexpr std::uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    pc::keys::KeyPress press;
    press.usage = static_cast<std::uint16_t>(hid_a + i);
    EXPECT_EQ(pc::keys::translate(press), (pc::Keystroke{scans[i], static_cast<std::uint8_t>('a' + i)}));
    press.ctrl = true;
    EXPECT_EQ(pc::keys::translate(press), (pc::Keystroke{scans[i], static_cast<std::uint8_t>(1 + i)}));
  }
}

// The original key-waiting call passes over what only the enhanced calls report.
TEST(KeyTranslation, EnhancedOnlyKeystrokesDoNotCountAsWaiting) {
  struct Waiting {
    pc::Keystroke key;
    bool counts;
  };
  const Waiting table[] = {
      {{0x85, 0x00}, false}, {{0x8C, 0x00}, false},  // F11, Alt+F12
      {{0x8D, 0x00}, false}, {{0x98, 0x00}, false},  // Ctrl+Up, Alt+Up
      {{0x94, 0x00}, false}, {{0xA5, 0x00}, false},  // Ctrl+Tab, Alt+Tab
      {{0xA6, 0x00}, false}, {{0x01, 0x00}, false},  // Alt+keypad Enter, Alt+Esc
      {{0x0E, 0x00}, false}, {{0x1A, 0x00}, false},  // Alt+Backspace, Alt+[
      {{0x27, 0x00}, false}, {{0x4A, 0x00}, false},  // Alt+;, Alt+keypad -
      {{0x84, 0x00}, true},  {{0x2B, 0x00}, true},   // Ctrl+PgUp, Alt+backslash
      {{0x01, 0x1B}, true},  {{0x0E, 0x08}, true},   // Esc, Backspace
      {{0x4A, 0x2D}, true},  {{0x1E, 0x00}, true},   // keypad -, Alt+A
      {{0x00, 0x00}, true},                          // Ctrl+Break
  };
  for (const Waiting& w : table) {
    pc::Keyboard keyboard;
    keyboard.push(w.key);
    EXPECT_EQ(keyboard.key_waiting(), w.counts) << std::hex << int(w.key.scan) << ":" << int(w.key.character);
  }
}

}  // namespace
