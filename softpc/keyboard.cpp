// SPDX-License-Identifier: MIT
#include "softpc/keyboard.h"

namespace pc {

bool Keyboard::push(Keystroke key) {
  // tail_ == head_ means empty, so the ring counts as full one slot early, at 15 keystrokes.
  int next = (tail_ + 1) % keyboard_slots;
  if (next == head_) return false;
  slots_[tail_] = key;
  tail_ = next;
  return true;
}

bool Keyboard::key_waiting() {
  while (head_ != tail_ && is_enhanced_only(slots_[head_])) head_ = (head_ + 1) % keyboard_slots;
  return head_ != tail_;
}

Keystroke Keyboard::read() {
  // The check also drops enhanced-only keystrokes, so slots_[head_] holds one this call may
  // return.
  if (!key_waiting()) return {};
  Keystroke key = slots_[head_];
  head_ = (head_ + 1) % keyboard_slots;
  return key;
}

}  // namespace pc
