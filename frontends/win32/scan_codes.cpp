// SPDX-License-Identifier: MIT
#include "frontends/win32/scan_codes.h"

#include "softpc/keys.h"

namespace win32 {

namespace {

namespace usage = pc::keys::usage;

// The usage of each make code without the E0h prefix, 0 where none.
constexpr std::uint16_t plain[0x80] = {
    0, usage::escape, usage::digit_1, usage::digit_1 + 1, usage::digit_1 + 2, usage::digit_1 + 3, usage::digit_1 + 4,
    usage::digit_1 + 5, usage::digit_1 + 6, usage::digit_1 + 7, usage::digit_1 + 8, usage::digit_0, usage::minus,
    usage::equals, usage::backspace, usage::tab,
    // 10h: the top letter row
    usage::a + ('q' - 'a'), usage::a + ('w' - 'a'), usage::a + ('e' - 'a'), usage::a + ('r' - 'a'),
    usage::a + ('t' - 'a'), usage::a + ('y' - 'a'), usage::a + ('u' - 'a'), usage::a + ('i' - 'a'),
    usage::a + ('o' - 'a'), usage::a + ('p' - 'a'), usage::left_bracket, usage::right_bracket, usage::enter,
    usage::left_ctrl, usage::a + ('a' - 'a'), usage::a + ('s' - 'a'),
    // 20h
    usage::a + ('d' - 'a'), usage::a + ('f' - 'a'), usage::a + ('g' - 'a'), usage::a + ('h' - 'a'),
    usage::a + ('j' - 'a'), usage::a + ('k' - 'a'), usage::a + ('l' - 'a'), usage::semicolon, usage::apostrophe,
    usage::grave, usage::left_shift, usage::backslash, usage::a + ('z' - 'a'), usage::a + ('x' - 'a'),
    usage::a + ('c' - 'a'), usage::a + ('v' - 'a'),
    // 30h
    usage::a + ('b' - 'a'), usage::a + ('n' - 'a'), usage::a + ('m' - 'a'), usage::comma, usage::period, usage::slash,
    usage::right_shift, usage::keypad_multiply, usage::left_alt, usage::space, usage::caps_lock, usage::f1,
    usage::f1 + 1, usage::f1 + 2, usage::f1 + 3, usage::f1 + 4,
    // 40h
    usage::f1 + 5, usage::f1 + 6, usage::f1 + 7, usage::f1 + 8, usage::f10, usage::num_lock, usage::scroll_lock,
    usage::keypad_1 + 6, usage::keypad_1 + 7, usage::keypad_9, usage::keypad_minus, usage::keypad_1 + 3,
    usage::keypad_1 + 4, usage::keypad_1 + 5, usage::keypad_plus, usage::keypad_1,
    // 50h
    usage::keypad_1 + 1, usage::keypad_1 + 2, usage::keypad_0, usage::keypad_period, 0, 0, usage::non_us_backslash,
    usage::f11, usage::f12};

// A key whose make code follows E0h. These codes are few and scattered, so they are searched as
// pairs, while the plain codes index their table directly.
struct Extended {
  std::uint8_t scan;
  std::uint16_t usage;
};
// A code can name a different key here than in plain: 48h is keypad_1 + 7 there, the keypad's 8,
// and Up here; 1Ch is Enter there and the keypad's Enter here. 45h stands in both tables as Num
// Lock, so it is found with or without the flag.
constexpr Extended extended_keys[] = {
    {0x1C, usage::keypad_enter}, {0x1D, usage::right_ctrl}, {0x35, usage::keypad_divide},
    {0x37, usage::print_screen}, {0x38, usage::right_alt},  {0x45, usage::num_lock},  // as Windows reports Num Lock
    {0x46, usage::pause},        {0x47, usage::home},       {0x48, usage::up},
    {0x49, usage::page_up},      {0x4B, usage::left},       {0x4D, usage::right},
    {0x4F, usage::end},          {0x50, usage::down},       {0x51, usage::page_down},
    {0x52, usage::insert},       {0x53, usage::delete_key}, {0x5B, usage::left_gui},
    {0x5C, usage::right_gui},
};

}  // namespace

// Window's key_down passes the low byte of its key as `scan` and bit 8 as `extended`, and drops
// the press when nothing comes back.
std::optional<std::uint16_t> usage_of_scan(std::uint8_t scan, bool extended) {
  if (extended) {
    for (const Extended& key : extended_keys)
      if (key.scan == scan) return key.usage;
    // There is no falling back to plain: 2Ah with the flag would otherwise come out as
    // usage::left_shift.
    return std::nullopt;
  }
  // `scan` can reach FFh while plain ends at 7Fh, so the bound is tested before the table is read.
  // Entries after 58h, the last one listed, are filled with 0 by the language and count as no key,
  // like the zeros written at 54h and 55h.
  if (scan < sizeof plain / sizeof plain[0] && plain[scan] != 0) return plain[scan];
  return std::nullopt;
}

}  // namespace win32
