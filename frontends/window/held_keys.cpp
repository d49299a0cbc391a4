// SPDX-License-Identifier: MIT
// X11 is the window system whose events are looked at; under any other the
// key events of SDL count as they come.
#include "frontends/window/held_keys.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace windowed {

void HeldKeys::window_system_event(const SDL_Event& event) {
  press_of_held_key_ = false;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (!message || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message->msg.x11.event;
  switch (x.type) {
    case KeymapNotify:
      // Follows every FocusIn (and EnterNotify): the keys held at that moment.
      for (int key = 0; key < keycodes; ++key) {
        bool held = x.xkeymap.key_vector[key / 8] >> (key % 8) & 1;
        held_before_focus_[key] = held && !down_with_focus_[key];
      }
      break;
    case KeyPress:
      if (held_before_focus_[x.xkey.keycode % keycodes])
        press_of_held_key_ = true;
      else
        down_with_focus_[x.xkey.keycode % keycodes] = true;
      break;
    case KeyRelease:
      held_before_focus_[x.xkey.keycode % keycodes] = false;
      down_with_focus_[x.xkey.keycode % keycodes] = false;
      break;
    case FocusOut:
      // Whatever is held when focus comes back was not pressed with focus.
      down_with_focus_.reset();
      break;
    default:
      break;
  }
}

bool HeldKeys::press_counts() {
  bool counts = !press_of_held_key_;
  press_of_held_key_ = false;
  return counts;
}

}  // namespace windowed
