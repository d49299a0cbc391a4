// SPDX-License-Identifier: MIT
#include "frontends/win32/window.h"

#include <windows.h>

#include <optional>

#include "frontends/win32/held_keys.h"
#include "frontends/win32/owned_window.h"
#include "frontends/win32/picture.h"
#include "frontends/win32/scan_codes.h"
#include "frontends/win32/wide_text.h"
#include "platform/screen.h"
#include "softpc/keys.h"

namespace win32 {

namespace {

constexpr wchar_t class_name[] = L"fi.punainenkaista.advert";
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD full_screen_style = WS_POPUP;
// Posted to a full-screen window that no longer covers its monitor.
constexpr UINT refit_message = WM_APP;
// How many times a switch to full screen puts the window back over its
// monitor: a window manager that keeps it from covering the screen is not
// fought for ever.
constexpr int most_refits = 3;

bool held(int key) { return GetKeyState(key) < 0; }
bool toggled(int key) { return GetKeyState(key) & 1; }

// The whole of the monitor that the window is on, or none.
std::optional<RECT> monitor_area(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return std::nullopt;
  return monitor.rcMonitor;
}

bool covers(HWND window, const RECT& area) {
  RECT rect;
  return GetWindowRect(window, &rect) && EqualRect(&rect, &area);
}

HICON make_icon(const IconPicture& picture) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.size;
  header.bV5Height = -picture.size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen_dc = GetDC(nullptr);
  HBITMAP colour =
      CreateDIBSection(screen_dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen_dc);
  if (!colour) return nullptr;
  std::copy(picture.pixels.begin(), picture.pixels.end(), static_cast<std::uint32_t*>(bits));
  HBITMAP mask = CreateBitmap(picture.size, picture.size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

}  // namespace

struct Window::Impl {
  HWND window = nullptr;
  std::vector<HICON> icons;
  Picture picture;
  HeldKeys held_keys;
  pc::Keyboard* keyboard = nullptr;
  bool close_asked = false;
  bool full_screen = false;
  int refits_left = 0;
  WINDOWPLACEMENT placement{};

  ~Impl() {
    if (window) DestroyWindow(window);
    for (HICON icon : icons) DestroyIcon(icon);
  }

  LRESULT handle(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_CLOSE:
        close_asked = true;
        return 0;
      case WM_GETMINMAXINFO:
        if (!full_screen) {
          RECT rect{0, 0, screen::width, screen::height};
          AdjustWindowRectEx(&rect, windowed_style, FALSE, 0);
          auto* limits = reinterpret_cast<MINMAXINFO*>(l);
          limits->ptMinTrackSize = {rect.right - rect.left, rect.bottom - rect.top};
        }
        return 0;
      // A full-screen window stays over its monitor. Wine's X11 driver (Wine
      // 10) may size it back as it was: it can take the window manager's
      // late answer to the frame's removal, with the old size, for the answer
      // to the move that follows it.
      case WM_WINDOWPOSCHANGED:
        if (refit_wanted()) PostMessageW(hwnd, refit_message, 0, 0);
        break;
      case refit_message:
        if (refit_wanted()) {
          --refits_left;
          if (const std::optional<RECT> area = monitor_area(hwnd))
            SetWindowPos(hwnd, nullptr, area->left, area->top, area->right - area->left, area->bottom - area->top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
        return 0;
      case WM_SETCURSOR:
        // Nothing to point at on a picture that fills the screen.
        if (full_screen && LOWORD(l) == HTCLIENT) {
          SetCursor(nullptr);
          return TRUE;
        }
        break;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        draw(dc);
        EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        key_down(w, l);
        return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        held_keys.released(key_of(w, l));
        return 0;
      // Alt's letters and F10 open no menu: the program takes the keys.
      case WM_SYSCHAR:
        return 0;
      case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      case WM_KILLFOCUS:
        held_keys.focus_lost();
        return 0;
      case WM_SETFOCUS:
        note_held_keys();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd, message, w, l);
  }

  // The key's set 1 make code as the message gives it, 100h up for the
  // E0h-prefixed keys; one sent without a scan code gets its key's.
  static std::uint16_t key_of(WPARAM w, LPARAM l) {
    unsigned scan = static_cast<unsigned>(l >> 16) & 0xFF;
    bool extended = (l >> 24) & 1;
    if (scan == 0) {
      const UINT mapped = MapVirtualKeyW(static_cast<UINT>(w), MAPVK_VK_TO_VSC_EX);
      scan = mapped & 0xFF;
      extended = (mapped >> 8) == 0xE0;
    }
    return static_cast<std::uint16_t>(scan | (extended ? 0x100u : 0u));
  }

  // The keys down as focus arrives, by the system's own state of them.
  void note_held_keys() {
    for (int key = 1; key < 0xFF; ++key) {
      if (key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || !(GetAsyncKeyState(key) & 0x8000)) continue;
      const UINT mapped = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC_EX);
      if ((mapped & 0xFF) == 0) continue;
      held_keys.held_at_focus(static_cast<std::uint16_t>((mapped & 0xFF) | ((mapped >> 8) == 0xE0 ? 0x100u : 0u)));
    }
  }

  void key_down(WPARAM w, LPARAM l) {
    const std::uint16_t key = key_of(w, l);
    const bool repeat = (l >> 30) & 1;
    if (!held_keys.press_counts(key, repeat)) return;
    const bool alt = held(VK_MENU);
    // The window's own keys; a held key switches once.
    if (w == VK_F11 || (alt && w == VK_RETURN)) {
      if (!repeat) toggle_full_screen();
      return;
    }
    if (!keyboard) return;
    const std::optional<std::uint16_t> usage = w == VK_PAUSE
                                                   ? std::optional<std::uint16_t>(pc::keys::usage::pause)
                                                   : usage_of_scan(static_cast<std::uint8_t>(key & 0xFF), key >> 8);
    if (!usage) return;
    pc::keys::KeyPress press;
    press.usage = *usage;
    press.shift = held(VK_SHIFT);
    press.ctrl = held(VK_CONTROL);
    press.alt = alt;
    press.caps_lock = toggled(VK_CAPITAL);
    press.num_lock = toggled(VK_NUMLOCK);
    pc::keys::type(press, *keyboard);
  }

  void draw(HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    picture.draw(dc, client.right - client.left, client.bottom - client.top);
  }

  bool refit_wanted() const {
    if (!full_screen || refits_left == 0 || IsIconic(window)) return false;
    const std::optional<RECT> area = monitor_area(window);
    return area && !covers(window, *area);
  }

  // A borderless window over the whole monitor that the window is on, and
  // back to where it was.
  void toggle_full_screen() {
    if (!full_screen) {
      placement.length = sizeof placement;
      const std::optional<RECT> area = monitor_area(window);
      if (!area || !GetWindowPlacement(window, &placement)) return;
      full_screen = true;
      refits_left = most_refits;
      SetWindowLongPtrW(window, GWL_STYLE, full_screen_style | WS_VISIBLE);
      SetWindowPos(window, HWND_TOP, area->left, area->top, area->right - area->left, area->bottom - area->top,
                   SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
      full_screen = false;
      SetWindowLongPtrW(window, GWL_STYLE, windowed_style | WS_VISIBLE);
      SetWindowPlacement(window, &placement);
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    POINT pointer;
    GetCursorPos(&pointer);
    SetCursorPos(pointer.x, pointer.y);  // makes the pointer follow at once
    InvalidateRect(window, nullptr, FALSE);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() = default;

std::string Window::open(const char* title, bool full_screen, const std::vector<IconPicture>& icons) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = owned_window_procedure<Impl>;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = class_name;
  for (const IconPicture& picture : icons)
    if (HICON icon = make_icon(picture)) impl_->icons.push_back(icon);
  if (!impl_->icons.empty()) {
    window_class.hIcon = impl_->icons.front();
    window_class.hIconSm = impl_->icons.back();
  }
  if (!RegisterClassExW(&window_class)) return "the window class cannot be registered";

  RECT rect{0, 0, screen::width, screen::height};
  AdjustWindowRectEx(&rect, windowed_style, FALSE, 0);
  impl_->window =
      CreateWindowExW(0, class_name, wide(title).c_str(), windowed_style, CW_USEDEFAULT, CW_USEDEFAULT,
                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, impl_.get());
  if (!impl_->window) return "the window cannot be created";
  ShowWindow(impl_->window, SW_SHOWNORMAL);
  if (full_screen) impl_->toggle_full_screen();
  UpdateWindow(impl_->window);
  SetForegroundWindow(impl_->window);
  return {};
}

bool Window::pump_messages(pc::Keyboard& keyboard) {
  impl_->keyboard = &keyboard;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) impl_->close_asked = true;
    DispatchMessageW(&message);
  }
  impl_->keyboard = nullptr;
  return impl_->close_asked;
}

void Window::present(const pc::Machine& machine) {
  RECT client{};
  GetClientRect(impl_->window, &client);
  HDC dc = is_visible() ? GetDC(impl_->window) : nullptr;
  impl_->picture.present(machine, dc, client.right - client.left, client.bottom - client.top);
  if (dc) ReleaseDC(impl_->window, dc);
}

bool Window::is_visible() const { return IsWindowVisible(impl_->window) && !IsIconic(impl_->window); }

bool Window::is_full_screen() const { return impl_->full_screen; }

}  // namespace win32
