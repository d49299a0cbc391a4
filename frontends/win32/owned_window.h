// SPDX-License-Identifier: MIT
// Windows that each belong to an object of the program's.
#pragma once

#include <windows.h>

namespace win32 {

// The window procedure of a class whose windows each belong to an Owner:
// CreateWindowExW's last argument names the owner, which the window keeps
// in its user data from its first message on, and each message after that
// goes to the owner's handle(). Messages before it, and any to a window
// without an owner, get Windows' default handling.
template <typename Owner>
LRESULT CALLBACK owned_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner) return owner->handle(window, message, w, l);
  return DefWindowProcW(window, message, w, l);
}

}  // namespace win32
