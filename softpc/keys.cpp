// SPDX-License-Identifier: MIT
#include "softpc/keys.h"

namespace pc::keys {

namespace {

// A keystroke as scan << 8 | character, or none.
constexpr int none = -1;
// Packs a keystroke into one int: code(0x1C, 0x0D) is 1C0Dh. Packed values are never negative, so
// none (-1) cannot be mistaken for one, not even for a keystroke whose character is 00h.
constexpr int code(int scan, int character) { return scan << 8 | character; }
// A keystroke with character 00h, which the program can tell apart only by its scan code.
constexpr int extended(int scan) { return code(scan, 0); }

// Decides how translate() picks between a key's normal and shifted forms when neither Alt nor Ctrl
// is down. Only breaks also changes what Ctrl does.
enum class Kind : std::uint8_t {
  plain,
  letter,  // Caps Lock swaps the normal and shifted forms
  keypad,  // normal = the cursor form, shifted = the digit; Num Lock swaps them
  breaks,  // with Ctrl it is Ctrl+Break
};

// One key and the packed keystroke it stores in each modifier state, or none where the press
// stores nothing.
struct Key {
  std::uint16_t usage;
  Kind kind;
  int normal, shifted, ctrl, alt;
};

// Relies on letter usages, ASCII letters and control characters all running in alphabetical order,
// so one offset serves all three. For c, usage 06h gives offset 2 and scan 2Eh: normal 2E63h,
// shifted 2E43h, Ctrl 2E03h (character 03h, Ctrl+C) and Alt 2E00h.
constexpr Key letter(std::uint16_t usage, int scan) {
  int offset = usage - usage::a;
  return {usage,        Kind::letter, code(scan, 'a' + offset), code(scan, 'A' + offset), code(scan, 1 + offset),
          code(scan, 0)};
}

// Holds for F1 to F10 only, whose four scan code runs are contiguous. F10 gives 44h, 5Dh with
// Shift, 67h with Ctrl and 71h with Alt. An 11 would give 5Eh with Shift, which is already
// Ctrl+F1, so F11 and F12 have rows of their own in the table.
constexpr Key function_key(int number) {
  int scan = 0x3B + number - 1;
  return {static_cast<std::uint16_t>(usage::f1 + number - 1),
          Kind::plain,
          extended(scan),
          extended(0x54 + number - 1),
          extended(0x5E + number - 1),
          extended(0x68 + number - 1)};
}

// Set 1 make codes of a-z.
constexpr std::uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Every key that stores something except the letters, which find() builds from letter_scans. The
// columns after the kind are normal, shifted, Ctrl and Alt. A Ctrl entry such as code(0x03, 0x00)
// for Ctrl+2 is a real keystroke with character 00h, unlike none. A usage must appear only once,
// because the search stops at the first match.
constexpr Key keys[] = {
    {usage::digit_1 + 0, Kind::plain, code(0x02, '1'), code(0x02, '!'), none, extended(0x78)},
    {usage::digit_1 + 1, Kind::plain, code(0x03, '2'), code(0x03, '@'), code(0x03, 0x00), extended(0x79)},
    {usage::digit_1 + 2, Kind::plain, code(0x04, '3'), code(0x04, '#'), none, extended(0x7A)},
    {usage::digit_1 + 3, Kind::plain, code(0x05, '4'), code(0x05, '$'), none, extended(0x7B)},
    {usage::digit_1 + 4, Kind::plain, code(0x06, '5'), code(0x06, '%'), none, extended(0x7C)},
    {usage::digit_1 + 5, Kind::plain, code(0x07, '6'), code(0x07, '^'), code(0x07, 0x1E), extended(0x7D)},
    {usage::digit_1 + 6, Kind::plain, code(0x08, '7'), code(0x08, '&'), none, extended(0x7E)},
    {usage::digit_1 + 7, Kind::plain, code(0x09, '8'), code(0x09, '*'), none, extended(0x7F)},
    {usage::digit_1 + 8, Kind::plain, code(0x0A, '9'), code(0x0A, '('), none, extended(0x80)},
    {usage::digit_0, Kind::plain, code(0x0B, '0'), code(0x0B, ')'), none, extended(0x81)},
    {usage::minus, Kind::plain, code(0x0C, '-'), code(0x0C, '_'), code(0x0C, 0x1F), extended(0x82)},
    {usage::equals, Kind::plain, code(0x0D, '='), code(0x0D, '+'), none, extended(0x83)},

    {usage::escape, Kind::plain, code(0x01, 0x1B), code(0x01, 0x1B), code(0x01, 0x1B), extended(0x01)},
    {usage::backspace, Kind::plain, code(0x0E, 0x08), code(0x0E, 0x08), code(0x0E, 0x7F), extended(0x0E)},
    {usage::tab, Kind::plain, code(0x0F, 0x09), extended(0x0F), extended(0x94), extended(0xA5)},
    {usage::enter, Kind::plain, code(0x1C, 0x0D), code(0x1C, 0x0D), code(0x1C, 0x0A), extended(0x1C)},
    {usage::space, Kind::plain, code(0x39, ' '), code(0x39, ' '), code(0x39, ' '), code(0x39, ' ')},

    {usage::left_bracket, Kind::plain, code(0x1A, '['), code(0x1A, '{'), code(0x1A, 0x1B), extended(0x1A)},
    {usage::right_bracket, Kind::plain, code(0x1B, ']'), code(0x1B, '}'), code(0x1B, 0x1D), extended(0x1B)},
    {usage::backslash, Kind::plain, code(0x2B, '\\'), code(0x2B, '|'), code(0x2B, 0x1C), extended(0x2B)},
    {usage::non_us_hash, Kind::plain, code(0x2B, '\\'), code(0x2B, '|'), code(0x2B, 0x1C), extended(0x2B)},
    {usage::semicolon, Kind::plain, code(0x27, ';'), code(0x27, ':'), none, extended(0x27)},
    {usage::apostrophe, Kind::plain, code(0x28, '\''), code(0x28, '"'), none, extended(0x28)},
    {usage::grave, Kind::plain, code(0x29, '`'), code(0x29, '~'), none, extended(0x29)},
    {usage::comma, Kind::plain, code(0x33, ','), code(0x33, '<'), none, extended(0x33)},
    {usage::period, Kind::plain, code(0x34, '.'), code(0x34, '>'), none, extended(0x34)},
    {usage::slash, Kind::plain, code(0x35, '/'), code(0x35, '?'), none, extended(0x35)},
    {usage::non_us_backslash, Kind::plain, code(0x56, '\\'), code(0x56, '|'), none, none},

    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    function_key(10),
    {usage::f11, Kind::plain, extended(0x85), extended(0x87), extended(0x89), extended(0x8B)},
    {usage::f12, Kind::plain, extended(0x86), extended(0x88), extended(0x8A), extended(0x8C)},

    // The grey keys ignore Shift and Num Lock.
    {usage::insert, Kind::plain, extended(0x52), extended(0x52), extended(0x92), extended(0xA2)},
    {usage::home, Kind::plain, extended(0x47), extended(0x47), extended(0x77), extended(0x97)},
    {usage::page_up, Kind::plain, extended(0x49), extended(0x49), extended(0x84), extended(0x99)},
    {usage::delete_key, Kind::plain, extended(0x53), extended(0x53), extended(0x93), extended(0xA3)},
    {usage::end, Kind::plain, extended(0x4F), extended(0x4F), extended(0x75), extended(0x9F)},
    {usage::page_down, Kind::plain, extended(0x51), extended(0x51), extended(0x76), extended(0xA1)},
    {usage::up, Kind::plain, extended(0x48), extended(0x48), extended(0x8D), extended(0x98)},
    {usage::left, Kind::plain, extended(0x4B), extended(0x4B), extended(0x73), extended(0x9B)},
    {usage::down, Kind::plain, extended(0x50), extended(0x50), extended(0x91), extended(0xA0)},
    {usage::right, Kind::plain, extended(0x4D), extended(0x4D), extended(0x74), extended(0x9D)},

    // Alt with a keypad digit starts a character typed by its code, which the
    // BIOS stores only when Alt is let go: the press itself stores nothing.
    {usage::keypad_1 + 0, Kind::keypad, extended(0x4F), code(0x4F, '1'), extended(0x75), none},
    {usage::keypad_1 + 1, Kind::keypad, extended(0x50), code(0x50, '2'), extended(0x91), none},
    {usage::keypad_1 + 2, Kind::keypad, extended(0x51), code(0x51, '3'), extended(0x76), none},
    {usage::keypad_1 + 3, Kind::keypad, extended(0x4B), code(0x4B, '4'), extended(0x73), none},
    {usage::keypad_1 + 4, Kind::keypad, none, code(0x4C, '5'), extended(0x8F), none},
    {usage::keypad_1 + 5, Kind::keypad, extended(0x4D), code(0x4D, '6'), extended(0x74), none},
    {usage::keypad_1 + 6, Kind::keypad, extended(0x47), code(0x47, '7'), extended(0x77), none},
    {usage::keypad_1 + 7, Kind::keypad, extended(0x48), code(0x48, '8'), extended(0x8D), none},
    {usage::keypad_1 + 8, Kind::keypad, extended(0x49), code(0x49, '9'), extended(0x84), none},
    {usage::keypad_0, Kind::keypad, extended(0x52), code(0x52, '0'), extended(0x92), none},
    {usage::keypad_period, Kind::keypad, extended(0x53), code(0x53, '.'), extended(0x93), none},
    {usage::keypad_divide, Kind::plain, code(0x35, '/'), code(0x35, '/'), extended(0x95), extended(0xA4)},
    {usage::keypad_multiply, Kind::plain, code(0x37, '*'), code(0x37, '*'), extended(0x96), extended(0x37)},
    {usage::keypad_minus, Kind::plain, code(0x4A, '-'), code(0x4A, '-'), extended(0x8E), extended(0x4A)},
    {usage::keypad_plus, Kind::plain, code(0x4E, '+'), code(0x4E, '+'), extended(0x90), extended(0x4E)},
    {usage::keypad_enter, Kind::plain, code(0x1C, 0x0D), code(0x1C, 0x0D), code(0x1C, 0x0A), extended(0xA6)},

    // Print Screen alone prints the screen and with Alt is SysRq; only Ctrl stores a keystroke.
    {usage::print_screen, Kind::plain, none, none, extended(0x72), none},
    {usage::pause, Kind::breaks, none, none, none, none},
    {usage::scroll_lock, Kind::breaks, none, none, none, none},
};

// Returns a copy, since a letter's entry is made on the spot and has no row to point to. The range
// test also keeps the index into letter_scans within 0 to 25.
std::optional<Key> find(std::uint16_t usage) {
  if (usage >= usage::a && usage <= usage::z) return letter(usage, letter_scans[usage - usage::a]);
  for (const Key& key : keys)
    if (key.usage == usage) return key;
  // Caps Lock, Num Lock and the modifier keys end up here: they have no row and act only through
  // the flags of a KeyPress.
  return std::nullopt;
}

}  // namespace

// Looks the key up, picks one of its four packed forms by the modifiers and splits that into scan
// code and character. It keeps no state, so the caller has to supply the current modifiers and
// locks with every press.
std::optional<Keystroke> translate(const KeyPress& press) {
  std::optional<Key> key = find(press.usage);
  if (!key) return std::nullopt;
  int chosen;
  // With Alt down, Ctrl, Shift and both locks make no difference: Ctrl+Alt+A stores 1E00h, just as
  // Alt+A does.
  if (press.alt) {
    chosen = key->alt;
  } else if (press.ctrl) {
    // Answered before the table is used, because the rows of these keys hold none in every column.
    // Alt has been ruled out by now, so Ctrl+Alt+Pause stores nothing.
    if (key->kind == Kind::breaks) return break_keystroke;
    chosen = key->ctrl;
  } else {
    bool shifted = press.shift;
    // The inequality is an exclusive or: Shift undoes Caps Lock. The A key with both on gives
    // false, hence the normal form 1E61h, a small a.
    if (key->kind == Kind::letter) shifted = shifted != press.caps_lock;
    // Keypad 7 gives 4737h, the digit, with Num Lock on, and 4700h, Home, with Num Lock and Shift.
    // Keypad 5 has no cursor form, so without either it stores nothing.
    if (key->kind == Kind::keypad) shifted = shifted != press.num_lock;
    chosen = shifted ? key->shifted : key->normal;
  }
  // Must come before the split below, which would turn -1 into a keystroke of FFh and FFh.
  if (chosen == none) return std::nullopt;
  return Keystroke{static_cast<std::uint8_t>(chosen >> 8), static_cast<std::uint8_t>(chosen & 0xFF)};
}

// The way from a host key press into the buffer that the program reads: translate() decides what
// is stored, and this applies it to the keyboard.
void type(const KeyPress& press, Keyboard& keyboard) {
  std::optional<Keystroke> key = translate(press);
  if (!key) return;
  // Emptying the buffer first puts the break keystroke at its head, the only place
  // Machine::check_break looks, and guarantees room for the push. For other keys the push may
  // fail, and the keystroke is then dropped without a report.
  if (*key == break_keystroke) keyboard.clear();
  keyboard.push(*key);
}

}  // namespace pc::keys
