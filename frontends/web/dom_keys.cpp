// SPDX-License-Identifier: MIT
#include "frontends/web/dom_keys.h"

#include "softpc/keys.h"

namespace web {

namespace {

namespace usage = pc::keys::usage;

struct Named {
  std::string_view code;
  std::uint16_t usage;
};

// The names that usage_of does not work out by rule. Numpad0 is here because the keypad rule
// starts at 1, F11 and F12 because the F rule takes a single digit.
constexpr Named named[] = {
    {"Enter", usage::enter},
    {"Escape", usage::escape},
    {"Backspace", usage::backspace},
    {"Tab", usage::tab},
    {"Space", usage::space},
    {"Minus", usage::minus},
    {"Equal", usage::equals},
    {"BracketLeft", usage::left_bracket},
    {"BracketRight", usage::right_bracket},
    {"Backslash", usage::backslash},
    {"Semicolon", usage::semicolon},
    {"Quote", usage::apostrophe},
    {"Backquote", usage::grave},
    {"Comma", usage::comma},
    {"Period", usage::period},
    {"Slash", usage::slash},
    {"IntlBackslash", usage::non_us_backslash},
    {"CapsLock", usage::caps_lock},
    {"F11", usage::f11},
    {"F12", usage::f12},
    {"PrintScreen", usage::print_screen},
    {"ScrollLock", usage::scroll_lock},
    {"Pause", usage::pause},
    {"Insert", usage::insert},
    {"Home", usage::home},
    {"PageUp", usage::page_up},
    {"Delete", usage::delete_key},
    {"End", usage::end},
    {"PageDown", usage::page_down},
    {"ArrowRight", usage::right},
    {"ArrowLeft", usage::left},
    {"ArrowDown", usage::down},
    {"ArrowUp", usage::up},
    {"NumLock", usage::num_lock},
    {"NumpadDivide", usage::keypad_divide},
    {"NumpadMultiply", usage::keypad_multiply},
    {"NumpadSubtract", usage::keypad_minus},
    {"NumpadAdd", usage::keypad_plus},
    {"NumpadEnter", usage::keypad_enter},
    {"Numpad0", usage::keypad_0},
    {"NumpadDecimal", usage::keypad_period},
    {"ControlLeft", usage::left_ctrl},
    {"ShiftLeft", usage::left_shift},
    {"AltLeft", usage::left_alt},
    {"MetaLeft", usage::left_gui},
    {"ControlRight", usage::right_ctrl},
    {"ShiftRight", usage::right_shift},
    {"AltRight", usage::right_alt},
    {"MetaRight", usage::right_gui},
};

// The one digit that ends `code` after `prefix`, or -1.
int digit_after(std::string_view code, std::string_view prefix) {
  // The length test makes sure that exactly one character follows the prefix: with "F", "F5" goes
  // on to give 5, while "F" and "F12" give -1. It also means that back() never meets an empty
  // string.
  if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return -1;
  char c = code.back();
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

// Tries the regular families first, by offset from the family's first usage, then the table. A
// name that fits a family's prefix but not its range falls through to the later tests.
std::optional<std::uint16_t> usage_of(std::string_view code) {
  // Relies on the letters' usages following each other from A: "KeyC" gives usage::a + 2. Lower
  // case does not match.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<std::uint16_t>(usage::a + (code[3] - 'A'));
  // Digits 1-9 then 0 follow each other, on the main block as on the keypad.
  if (int d = digit_after(code, "Digit"); d >= 0)
    return static_cast<std::uint16_t>(d == 0 ? usage::digit_0 : usage::digit_1 + d - 1);
  // "Numpad7" gives keypad_1 + 6; "Numpad0" fails d >= 1 and is found in the table.
  if (int d = digit_after(code, "Numpad"); d >= 1) return static_cast<std::uint16_t>(usage::keypad_1 + d - 1);
  // Covers F1 to F9; "F0" matches nothing further down either.
  if (int d = digit_after(code, "F"); d >= 1) return static_cast<std::uint16_t>(usage::f1 + d - 1);
  if (code == "F10") return usage::f10;
  for (const Named& key : named)
    if (key.code == code) return key.usage;
  // Also the answer for an empty name, as no table entry is empty.
  return std::nullopt;
}

}  // namespace web
