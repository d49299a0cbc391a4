// SPDX-License-Identifier: MIT
// Whether the X server shows a pointer where the pointer is: the cursor
// image it draws there (XFixes) has a pixel that is not fully transparent.
//   pointer_shown    exit status 0: shown, 1: hidden (a blank cursor), 2: cannot tell
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("pointer_shown: cannot open the display\n", stderr);
    return 2;
  }
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    std::fputs("pointer_shown: the X server has no XFixes\n", stderr);
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    std::fputs("pointer_shown: no cursor image\n", stderr);
    return 2;
  }
  int opaque = 0;
  for (int i = 0; i < image->width * image->height; ++i)
    if (image->pixels[i] >> 24 != 0) ++opaque;
  std::printf("cursor %dx%d, %d pixels not transparent\n", image->width, image->height, opaque);
  XFree(image);
  XCloseDisplay(display);
  return opaque > 0 ? 0 : 1;
}
