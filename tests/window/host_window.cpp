// SPDX-License-Identifier: MIT
// A window for advert to draw into, as a screen saver daemon makes one:
//   host_window WIDTH HEIGHT [input-only]
// creates and maps a WIDTHxHEIGHT window (input-only: one that cannot be
// drawn on) with a white background, prints its id in hexadecimal, and
// keeps it until a signal ends the program (the X server then destroys it).
//   host_window grab
// holds the X server, as a daemon that fades the screen does, prints
// "grabbed" and keeps it until a signal ends the program.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  bool input_only = argc == 4 && std::strcmp(argv[3], "input-only") == 0;
  bool grab = argc == 2 && std::strcmp(argv[1], "grab") == 0;
  if (argc != 3 && !input_only && !grab) {
    std::fputs("usage: host_window WIDTH HEIGHT [input-only] | grab\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("host_window: cannot open the display\n", stderr);
    return 1;
  }
  if (grab) {
    XGrabServer(display);
    XSync(display, False);
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;) pause();
  }
  auto width = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
       height = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  Window root = DefaultRootWindow(display);
  Window window;
  if (input_only) {
    XSetWindowAttributes attributes{};
    window = XCreateWindow(display, root, 0, 0, width, height, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
  } else {
    // White, so that bars left undrawn show.
    window = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, WhitePixel(display, DefaultScreen(display)));
  }
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (;;) pause();
}
