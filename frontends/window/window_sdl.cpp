// SPDX-License-Identifier: MIT
// The window through SDL 2: one streaming texture that takes the scan-out
// and is drawn, nearest-neighbour, into the renderer's output once per
// refresh. Where rendering would run on the processor anyway (no GPU), there
// is no renderer: the picture is drawn straight into the window surface, only
// where it changed, and only the parts that changed are sent to the window
// system, which costs a fraction of copying it through a texture.
#include "frontends/window/window_sdl.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontends/placement/placement.h"
#include "frontends/window/held_keys.h"
#include "platform/screen.h"
#include "softpc/keys.h"
#include "softpc/scan_out_cache.h"
// Made at build time by make_window_icon.
#include "window_icon.h"

namespace windowed {

namespace {

// SDL numbers its scancodes by USB HID usage, as the key translation does.
static_assert(SDL_SCANCODE_A == pc::keys::usage::a && SDL_SCANCODE_Z == pc::keys::usage::z);
static_assert(SDL_SCANCODE_1 == pc::keys::usage::digit_1 && SDL_SCANCODE_0 == pc::keys::usage::digit_0);
static_assert(SDL_SCANCODE_RETURN == pc::keys::usage::enter && SDL_SCANCODE_SLASH == pc::keys::usage::slash);
static_assert(SDL_SCANCODE_F1 == pc::keys::usage::f1 && SDL_SCANCODE_F12 == pc::keys::usage::f12);
static_assert(SDL_SCANCODE_PAUSE == pc::keys::usage::pause && SDL_SCANCODE_UP == pc::keys::usage::up);
static_assert(SDL_SCANCODE_KP_DIVIDE == pc::keys::usage::keypad_divide &&
              SDL_SCANCODE_KP_PERIOD == pc::keys::usage::keypad_period);
static_assert(SDL_SCANCODE_NONUSBACKSLASH == pc::keys::usage::non_us_backslash);
static_assert(SDL_SCANCODE_LCTRL == pc::keys::usage::left_ctrl && SDL_SCANCODE_RGUI == pc::keys::usage::right_gui);

constexpr int pixel_bytes = 4;
constexpr int pixel_row_bytes = screen::width * pixel_bytes;

// An OpenGL renderer on a software rasteriser (Mesa's llvmpipe or softpipe,
// as on a machine or X server without a GPU) costs a large share of a core
// for each frame.
bool renders_on_cpu_through_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = get_string ? reinterpret_cast<const char*>(get_string(gl_renderer_name)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

// SDL's video drivers that put a picture before a person, in SDL's order:
// not the offscreen and dummy ones, which SDL would fall back to where there
// is no display, nor Wayland where no compositor is named (its library would
// print to stderr on the way to failing).
std::string displaying_drivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !SDL_getenv("WAYLAND_DISPLAY")) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

// Pixels laid out as the scan-out's 0xAARRGGBB words, alpha unused.
bool takes_scan_out_pixels(const SDL_PixelFormat* format) {
  return format->BytesPerPixel == pixel_bytes && format->Rmask == 0x00FF0000 && format->Gmask == 0x0000FF00 &&
         format->Bmask == 0x000000FF;
}

}  // namespace

struct Window::Impl {
  bool sdl_started = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  HeldKeys held_keys;

  // Without a renderer: the window surface, what it holds, and a picture
  // for scaling when the surface cannot take it at a whole scale.
  bool on_surface = false;
  pc::ScanOutCache picture;
  SDL_Surface* drawn_surface = nullptr;
  int drawn_width = 0, drawn_height = 0;
  SDL_Surface* staging = nullptr;
  std::vector<SDL_Rect> changed;

  ~Impl() {
    if (staging) SDL_FreeSurface(staging);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdl_started) SDL_Quit();
  }

  bool is_full_screen() const { return SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

  void toggle_full_screen() {
    SDL_SetWindowFullscreen(window, is_full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    drawn_surface = nullptr;
    pointer_follows_full_screen();
  }

  // Nothing to point at on a picture that fills the screen. Also after a
  // change the window manager made (its own full-screen key).
  void pointer_follows_full_screen() const {
    const int shown = is_full_screen() ? SDL_DISABLE : SDL_ENABLE;
    if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
  }

  // The icon that window lists and task bars show: the frame of the
  // installed icons (window_icon.h, made at build time), as they show it.
  void set_icon() const {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(window_icon), window_icon_size, window_icon_size,
                                           32, window_icon_size * pixel_bytes, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }

  // SDL makes the window surface anew when the window's size changes, and
  // may hand out the same address and size again: what it holds is unknown.
  void window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        drawn_surface = nullptr;
        pointer_follows_full_screen();
        break;
      default:
        break;
    }
  }

  void key_down(const SDL_KeyboardEvent& event, pc::Keyboard& keyboard) {
    SDL_Scancode scancode = event.keysym.scancode;
    Uint16 mod = event.keysym.mod;
    bool alt = mod & KMOD_ALT;
    // The window's own keys; a held key toggles once.
    if (scancode == SDL_SCANCODE_F11 || (alt && scancode == SDL_SCANCODE_RETURN)) {
      if (!event.repeat) toggle_full_screen();
      return;
    }
    pc::keys::KeyPress press;
    press.usage = static_cast<std::uint16_t>(scancode);
    press.shift = mod & KMOD_SHIFT;
    press.ctrl = mod & KMOD_CTRL;
    press.alt = alt;
    press.caps_lock = mod & KMOD_CAPS;
    press.num_lock = mod & KMOD_NUM;
    pc::keys::type(press, keyboard);
  }

  void present_on_surface(const pc::Machine& machine) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    placement::PictureRect rect = placement::picture_rect(surface->w, surface->h);
    int scale = rect.width / screen::width;
    bool inside = rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= surface->w && rect.y + rect.height <= surface->h;
    if (!inside || !takes_scan_out_pixels(surface->format)) {
      present_scaled(machine, surface, rect);
      return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // A new or resized surface holds nothing of the last picture, and an
    // exposed window shows nothing of it: all of it goes again.
    bool whole = surface != drawn_surface || surface->w != drawn_width || surface->h != drawn_height;
    if (whole) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      picture.forget();
      drawn_surface = surface;
      drawn_width = surface->w;
      drawn_height = surface->h;
    }
    auto* top = static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch;
    const std::vector<pc::PictureArea>& parts =
        picture.draw(machine, {reinterpret_cast<std::uint32_t*>(top) + rect.x, surface->pitch / pixel_bytes, scale});
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(window);
      return;
    }
    // Only the parts that changed go to the window system.
    changed.clear();
    for (const pc::PictureArea& part : parts)
      changed.push_back({rect.x + part.x * scale, rect.y + part.y * scale, part.width * scale, part.height * scale});
    if (!changed.empty()) SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
  }

  // A window smaller than the picture, or pixels of another layout: SDL
  // converts and scales a whole picture, and cuts it at the window's edges.
  void present_scaled(const pc::Machine& machine, SDL_Surface* surface, const placement::PictureRect& rect) {
    if (!staging)
      staging = SDL_CreateRGBSurfaceWithFormat(0, screen::width, screen::height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!staging) return;
    picture.forget();
    picture.draw(machine, {static_cast<std::uint32_t*>(staging->pixels), staging->pitch / pixel_bytes, 1});
    drawn_surface = nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_BlitScaled(staging, nullptr, surface, &target);
    SDL_UpdateWindowSurface(window);
  }

  void present_through_texture(const pc::Machine& machine) {
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return;
    if (pitch == pixel_row_bytes) {
      machine.scan_out(static_cast<std::uint32_t*>(locked));
    } else {
      picture.forget();
      picture.draw(machine, {static_cast<std::uint32_t*>(locked), pitch / pixel_bytes, 1});
    }
    SDL_UnlockTexture(texture);

    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    placement::PictureRect rect = placement::picture_rect(output_width, output_height);
    SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() = default;

std::string Window::open(const char* title, bool full_screen) {
  // Signals are the program's own business, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class (X11) and app_id (Wayland) name the desktop entry,
  // whatever the program file is called; one set by the user stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", ADVERT_ID, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", ADVERT_ID, 0);
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    std::string drivers = displaying_drivers();
    if (drivers.empty()) return "no display found: SDL has no driver for one";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no display found: ") + SDL_GetError();
  impl_->sdl_started = true;
  impl_->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen::width, screen::height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                       (full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!impl_->window) return SDL_GetError();
  // No vsync: the retrace clock sets the pace, and a hidden window must not stall it.
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept as it is.
  bool chosen_by_user = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (impl_->renderer && !chosen_by_user && renders_on_cpu_through_gl(impl_->renderer)) {
    SDL_DestroyRenderer(impl_->renderer);
    impl_->renderer = nullptr;
    // The window surface goes to the window system as shared memory, not
    // through GL, where the video driver has such a surface of its own (X11
    // has; SDL's Wayland driver has none). Where it has none, GL it is.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl_->on_surface = SDL_GetWindowSurface(impl_->window) != nullptr;
    if (!impl_->on_surface) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  }
  if (!impl_->on_surface) {
    if (!impl_->renderer) return SDL_GetError();
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       screen::width, screen::height);
    if (!impl_->texture) return SDL_GetError();
    SDL_SetTextureScaleMode(impl_->texture, SDL_ScaleModeNearest);
    // The picture is opaque: copied, never blended.
    SDL_SetTextureBlendMode(impl_->texture, SDL_BLENDMODE_NONE);
  }
  // Keys are read as key presses; composed text is not wanted.
  SDL_StopTextInput();
  // The window system's events tell which keys were held before the window had focus.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Once the renderer is there: making one can replace the window system's
  // window, and the new one has no minimum size (nor, for all we know, icon).
  SDL_SetWindowMinimumSize(impl_->window, screen::width, screen::height);
  impl_->set_icon();
  impl_->pointer_follows_full_screen();
  // Shown only now, so that a window that the renderer replaced never shows.
  SDL_ShowWindow(impl_->window);
  return {};
}

void Window::present(const pc::Machine& machine) {
  if (!is_visible()) return;
  if (impl_->on_surface)
    impl_->present_on_surface(machine);
  else
    impl_->present_through_texture(machine);
}

bool Window::pump_events(pc::Keyboard& keyboard) {
  bool close = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT)
      close = true;
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
      close = true;
    else if (event.type == SDL_WINDOWEVENT)
      impl_->window_event(event.window);
    else if (event.type == SDL_SYSWMEVENT)
      impl_->held_keys.window_system_event(event);
    else if (event.type == SDL_KEYDOWN && impl_->held_keys.press_counts())
      impl_->key_down(event.key, keyboard);
  }
  return close;
}

bool Window::is_full_screen() const { return impl_->is_full_screen(); }

bool Window::is_visible() const {
  return !(SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

}  // namespace windowed
