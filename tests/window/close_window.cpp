// SPDX-License-Identifier: MIT
// Asks an X window to close as a window manager does: a WM_DELETE_WINDOW
// client message, sent only if the window takes part in that protocol.
//   close_window WINDOW_ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

// Exit status 0 means the request was sent, not that the window has closed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: close_window WINDOW_ID\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("close_window: cannot open the display\n", stderr);
    return 1;
  }
  // Base 0 takes the hexadecimal id that host_window prints (0x...) as well as a decimal one.
  Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  Atom protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);

  Atom* protocols = nullptr;
  int count = 0;
  bool takes_delete = false;
  // Zero means the list could not be read, as when the window has no WM_PROTOCOLS property;
  // takes_delete then stays false and there is no list to free.
  if (XGetWMProtocols(display, window, &protocols, &count)) {
    for (int i = 0; i < count; ++i) takes_delete = takes_delete || protocols[i] == delete_atom;
    XFree(protocols);
  }
  if (!takes_delete) {
    std::fprintf(stderr, "close_window: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
    XCloseDisplay(display);
    return 1;
  }

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols_atom;
  // Format 32 makes the data five longs, data.l, even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(delete_atom);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window, whatever events it selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  // XSendEvent only queues the request; this waits until the server has handled it, so an error
  // such as a window already gone reaches Xlib's handler here.
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
