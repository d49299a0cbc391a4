// SPDX-License-Identifier: MIT
#include "frontends/saver/saver_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frontends/placement/placement.h"
#include "frontends/process/error.h"
#include "frontends/process/process.h"
#include "frontends/saver/smooth_scale.h"
#include "platform/screen.h"
#include "softpc/scan_out_cache.h"

namespace saver {

namespace {

constexpr int pixel_bits = 32;

// Xlib reports a failed request to one handler for the whole process, after
// the fact: the first error since the last check is kept here.
struct XFault {
  bool happened = false;
  unsigned char code = 0;
};
XFault x_fault;

extern "C" int note_x_error(Display*, XErrorEvent* event) {
  if (!x_fault.happened) x_fault = {true, event->error_code};
  return 0;
}

// The connection itself lost (the X server ended): Xlib cannot go on, and
// ends the process once this returns.
extern "C" int connection_lost(Display*) {
  std::fputs("advert: the connection to the X server was lost\n", stderr);
  std::_Exit(1);
}

// Waits for the X server to have carried out every request so far; the
// error one of them caused, if any.
std::optional<unsigned char> check(Display* display) {
  XSync(display, False);
  XFault fault = x_fault;
  x_fault = {};
  if (!fault.happened) return std::nullopt;
  return fault.code;
}

std::string hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// Pixels that take the scan-out's 0xAARRGGBB words as they are.
bool takes_scan_out_pixels(Display* display, const XWindowAttributes& attributes) {
  const Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool fits = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == attributes.depth) fits = formats[i].bits_per_pixel == pixel_bits;
  if (formats) XFree(formats);
  return fits;
}

}  // namespace

struct TargetWindow::Impl {
  Display* display = nullptr;
  Window window = 0;
  std::string name;  // for messages
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  bool shared_memory = false;
  int completion_event = 0;  // the type of MIT-SHM's ShmCompletion events
  // The last frame's parts may still be read from the image: the X server
  // has not yet reported its last shared-memory put done.
  bool put_pending = false;
  bool viewable = true;

  int width = 0, height = 0;
  bool placed = false;  // the picture's image fits the size that stands
  bool bars_drawn = false;
  placement::Placement placement{};
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  Pixmap pixmap = 0;  // without shared memory
  pc::ScanOutCache picture;
  // Smaller than the picture: the picture whole, then scaled down.
  std::vector<std::uint32_t> full;
  std::unique_ptr<SmoothScale> smooth;
  // The parts of the image to send this frame.
  std::vector<pc::PictureArea> changed;

  ~Impl() {
    free_image();
    if (gc) XFreeGC(display, gc);
    if (display) XCloseDisplay(display);
  }

  void free_image() {
    if (!image) return;
    if (shared_memory) {
      XShmDetach(display, &segment);
      settle_puts();
      XDestroyImage(image);
      shmdt(segment.shmaddr);
    } else {
      XDestroyImage(image);  // frees the pixels too
      XFreePixmap(display, pixmap);
      pixmap = 0;
    }
    image = nullptr;
    x_fault = {};
  }

  // The picture's own image, shared with the X server where it can be.
  bool make_image(int image_width, int image_height) {
    if (shared_memory) {
      image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment, image_width, image_height);
      if (image) {
        segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image_height, IPC_CREAT | 0600);
        void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (address != reinterpret_cast<void*>(-1)) {
          segment.shmaddr = image->data = static_cast<char*>(address);
          segment.readOnly = False;
          XShmAttach(display, &segment);
          bool attached = !check(display);
          // Marked for removal now: it goes once both sides have let go, however the process ends.
          shmctl(segment.shmid, IPC_RMID, nullptr);
          if (attached) return true;
          shmdt(address);
        } else if (segment.shmid >= 0) {
          shmctl(segment.shmid, IPC_RMID, nullptr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
      }
      // An X server on another machine, or one that may not share: requests carry the pixels.
      shared_memory = false;
    }
    // The picture then goes over in several requests: into a pixmap first,
    // so that the window never shows parts of two frames.
    image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, image_width, image_height, pixel_bits, 0);
    if (!image) return false;
    image->byte_order = LSBFirst;  // the host's 32-bit words, as the scan-out writes them
    image->data = static_cast<char*>(std::calloc(std::size_t(image->bytes_per_line), image_height));
    pixmap = XCreatePixmap(display, window, image_width, image_height, depth);
    return image->data != nullptr;
  }

  void place() {
    free_image();
    placement = placement::place_picture(width, height);
    const placement::PictureRect& rect = placement.rect;
    placed = make_image(rect.width, rect.height);
    picture.forget();
    bars_drawn = false;
    if (placement.whole_scale) {
      full.clear();
      smooth.reset();
    } else {
      full.assign(screen::pixels, 0);
      smooth = std::make_unique<SmoothScale>(rect.width, rect.height);
    }
  }

  // Black around the picture, the window's own background being unknown.
  void draw_bars() {
    const placement::PictureRect& r = placement.rect;
    XRectangle bars[] = {
        {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(r.y)},
        {0, static_cast<short>(r.y + r.height), static_cast<unsigned short>(width),
         static_cast<unsigned short>(height - r.y - r.height)},
        {0, static_cast<short>(r.y), static_cast<unsigned short>(r.x), static_cast<unsigned short>(r.height)},
        {static_cast<short>(r.x + r.width), static_cast<short>(r.y), static_cast<unsigned short>(width - r.x - r.width),
         static_cast<unsigned short>(r.height)},
    };
    for (const XRectangle& bar : bars)
      if (bar.width > 0 && bar.height > 0) XFillRectangle(display, window, gc, bar.x, bar.y, bar.width, bar.height);
    bars_drawn = true;
  }

  void present(const pc::Machine& machine) {
    if (!viewable) return;
    if (!placed) place();
    if (!placed) return;
    // A new placement, an exposure or the window mapped again: the window
    // holds nothing of the picture, which goes whole.
    const bool whole = !bars_drawn;
    if (!bars_drawn) draw_bars();
    const placement::PictureRect& rect = placement.rect;
    wait_for_puts();
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->data);
    const int pitch = image->bytes_per_line / 4;
    changed.clear();
    if (placement.whole_scale) {
      const int scale = rect.width / screen::width;
      for (const pc::PictureArea& part : picture.draw(machine, {pixels, pitch, scale}))
        changed.push_back({part.x * scale, part.y * scale, part.width * scale, part.height * scale});
    } else {
      for (const pc::PictureArea& part : picture.draw(machine, {full.data(), screen::width, 1}))
        changed.push_back(smooth->scale_part(full.data(), pixels, pitch, part));
    }
    if (whole) changed.assign(1, {0, 0, rect.width, rect.height});
    if (changed.empty()) return;
    for (std::size_t i = 0; i < changed.size(); ++i) {
      const pc::PictureArea& part = changed[i];
      if (shared_memory)
        // The last put reports when it is done, and so all before it.
        XShmPutImage(display, window, gc, image, part.x, part.y, rect.x + part.x, rect.y + part.y, part.width,
                     part.height, i + 1 == changed.size());
      else
        XPutImage(display, pixmap, gc, image, part.x, part.y, part.x, part.y, part.width, part.height);
    }
    if (!shared_memory)
      for (const pc::PictureArea& part : changed)
        XCopyArea(display, pixmap, window, gc, part.x, part.y, part.width, part.height, rect.x + part.x,
                  rect.y + part.y);
    put_pending = shared_memory;
    // Sent now, without waiting for an answer: the report of the puts done
    // comes among the events, long before the next frame.
    XFlush(display);
  }

  // The image is written only once the X server has read what it was last
  // asked to: where the report has not come yet, wait for the X server.
  void wait_for_puts() {
    if (put_pending) settle_puts();
  }

  // Waits for the X server to have carried out every request so far; the
  // reports of puts done that came meanwhile are for puts that are over.
  void settle_puts() {
    XSync(display, False);
    XEvent event;
    while (XCheckTypedEvent(display, completion_event, &event)) {
    }
    put_pending = false;
  }

  [[noreturn]] void gone() const { throw process::Error("the window " + name + " went away"); }
};

TargetWindow::TargetWindow() : impl_(std::make_unique<Impl>()) {}
TargetWindow::~TargetWindow() = default;

void TargetWindow::open(const Target& target) {
  process::EndAtOnce waiting;
  Impl& x = *impl_;
  XSetErrorHandler(note_x_error);
  XSetIOErrorHandler(connection_lost);
  x.display = XOpenDisplay(nullptr);
  if (!x.display) {
    const char* name = XDisplayName(nullptr);
    throw process::Error(std::string("cannot open display '") + (name ? name : "") + "'");
  }
  x.window = target.window ? *target.window : DefaultRootWindow(x.display);
  x.name = target.window ? hex(x.window) + " (" + target.named_by + ")" : "root window";

  XWindowAttributes attributes{};
  Status got = XGetWindowAttributes(x.display, x.window, &attributes);
  if (check(x.display) || !got)
    throw process::Error("no window " + x.name + " on display " + DisplayString(x.display), process::Exit::usage);
  if (attributes.c_class == InputOnly)
    throw process::Error("the window " + x.name + " is input-only: it cannot be drawn on", process::Exit::usage);
  if (!takes_scan_out_pixels(x.display, attributes))
    throw process::Error("the window " + x.name + " cannot be drawn on: its visual is not 24-bit true colour",
                         process::Exit::usage);
  x.visual = attributes.visual;
  x.depth = attributes.depth;
  x.width = attributes.width;
  x.height = attributes.height;
  x.viewable = attributes.map_state != IsUnmapped;

  // Its size and whether it stands; its keys and pointer are the daemon's.
  XSelectInput(x.display, x.window, StructureNotifyMask | ExposureMask);
  XGCValues values{};
  values.foreground = 0;  // black in true colour
  values.graphics_exposures = False;
  x.gc = XCreateGC(x.display, x.window, GCForeground | GCGraphicsExposures, &values);
  if (check(x.display))
    throw process::Error("no window " + x.name + " on display " + DisplayString(x.display), process::Exit::usage);

  int major = 0, minor = 0;
  Bool pixmaps = False;
  int opcode = 0, event_base = 0, error_base = 0;
  // Asked first: Xlib writes a warning of its own when the extension is missing.
  x.shared_memory = XQueryExtension(x.display, "MIT-SHM", &opcode, &event_base, &error_base) &&
                    XShmQueryVersion(x.display, &major, &minor, &pixmaps);
  x.completion_event = event_base + ShmCompletion;
}

// Each request may wait on the X server, which another client can hold
// (a daemon fading the screen grabs it): a signal then ends the program
// there and then.
void TargetWindow::present(const pc::Machine& machine) {
  process::EndAtOnce waiting;
  impl_->present(machine);
}

void TargetWindow::pump_events() {
  process::EndAtOnce waiting;
  Impl& x = *impl_;
  // What has come, read once: what comes meanwhile waits for the next frame.
  for (int queued = XEventsQueued(x.display, QueuedAfterReading); queued > 0; --queued) {
    XEvent event;
    XNextEvent(x.display, &event);
    if (x.shared_memory && event.type == x.completion_event) {
      x.put_pending = false;
      continue;
    }
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window != x.window) break;
        if (event.xconfigure.width != x.width || event.xconfigure.height != x.height) {
          x.width = event.xconfigure.width;
          x.height = event.xconfigure.height;
          x.placed = false;
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == x.window) x.gone();
        break;
      case UnmapNotify:
        if (event.xunmap.window == x.window) x.viewable = false;
        break;
      case MapNotify:
        if (event.xmap.window == x.window) x.viewable = true;
        x.bars_drawn = false;
        break;
      case Expose:
        x.bars_drawn = false;
        break;
      default:
        break;
    }
  }
  // A request of a frame failed, as when the window is destroyed meanwhile:
  // Xlib reports it among the events.
  if (x_fault.happened) x.gone();
}

}  // namespace saver
