// SPDX-License-Identifier: MIT
#include "frontends/win32/held_keys.h"

namespace win32 {

bool HeldKeys::press_counts(std::uint16_t key, bool was_down) {
  // The remainder keeps the index inside the 512 bits: scan code 11Ch takes slot 284, apart from
  // 1Ch at slot 28.
  const std::size_t slot = key % keys;
  if (held_before_focus_[slot]) return false;
  if (!was_down) down_with_focus_[slot] = true;
  return down_with_focus_[slot];
}

void HeldKeys::released(std::uint16_t key) {
  down_with_focus_[key % keys] = false;
  held_before_focus_[key % keys] = false;
}

}  // namespace win32
