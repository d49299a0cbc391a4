// SPDX-License-Identifier: MIT
#include "frontends/win32/saver_window.h"

#include <windows.h>
#include <windowsx.h>

#include "frontends/win32/owned_window.h"
#include "frontends/win32/picture.h"
#include "frontends/win32/pointer_moves.h"
#include "frontends/win32/saver_resources.h"

namespace win32 {

namespace {
constexpr wchar_t class_name[] = L"fi.punainenkaista.advert.saver";
}  // namespace

struct SaverWindow::Impl {
  HWND window = nullptr;
  HWND parent = nullptr;  // the preview's
  bool full_screen = false;
  bool ended = false;
  PointerMoves pointer;
  Picture picture;
  int width = 0, height = 0;

  ~Impl() {
    if (window && IsWindow(window)) DestroyWindow(window);
  }

  LRESULT handle(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        picture.draw(dc, width, height);
        EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_SIZE:
        width = LOWORD(l);
        height = HIWORD(l);
        return 0;
      case WM_DESTROY:
        // The preview window went, taking its children with it.
        window = nullptr;
        ended = true;
        return 0;
      case WM_CLOSE:
        ended = true;
        return 0;
      case WM_SYSCOMMAND:
        // No second screen saver over this one, and no menu for Alt.
        if ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      default:
        break;
    }
    if (full_screen) {
      switch (message) {
        case WM_SETCURSOR:
          SetCursor(nullptr);
          return TRUE;
        case WM_MOUSEMOVE: {
          POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
          ClientToScreen(hwnd, &at);
          if (pointer.ends(at.x, at.y)) ended = true;
          return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          // A repeat is of a key held before the window came.
          if (!((l >> 30) & 1)) ended = true;
          return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
          ended = true;
          return 0;
        case WM_ACTIVATEAPP:
          // Another program's window came over it.
          if (!w) ended = true;
          break;
        default:
          break;
      }
    }
    return DefWindowProcW(hwnd, message, w, l);
  }

  std::string make(DWORD style, DWORD extended, HWND owner, int x, int y, int w, int h) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = owned_window_procedure<Impl>;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(saver_icon));
    window_class.lpszClassName = class_name;
    if (!RegisterClassExW(&window_class)) return "the window class cannot be registered";
    window = CreateWindowExW(extended, class_name, L"advert", style, x, y, w, h, owner, nullptr, instance, this);
    if (!window) return "the window cannot be created";
    RECT area{};
    GetClientRect(window, &area);
    width = area.right;
    height = area.bottom;
    return {};
  }
};

SaverWindow::SaverWindow() : impl_(std::make_unique<Impl>()) {}
SaverWindow::~SaverWindow() = default;

std::string SaverWindow::open_full_screen() {
  impl_->full_screen = true;
  // The primary monitor's, from the origin of the desktop's coordinates.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const std::string failure = impl_->make(WS_POPUP, WS_EX_TOPMOST, nullptr, 0, 0, width, height);
  if (!failure.empty()) return failure;
  ShowWindow(impl_->window, SW_SHOW);
  UpdateWindow(impl_->window);
  SetForegroundWindow(impl_->window);
  SetFocus(impl_->window);
  return {};
}

// The preview is drawn through the preview window's own device context,
// its child staying hidden: Wine shows no child window of another
// process's window (what such a child draws goes nowhere), where Windows
// shows either. The hidden child goes with the preview window all the
// same, and so tells when it has gone.
std::string SaverWindow::open_preview(void* parent) {
  impl_->parent = static_cast<HWND>(parent);
  RECT area{};
  if (!IsWindow(impl_->parent) || !GetClientRect(impl_->parent, &area)) return "there is no such window";
  const std::string failure = impl_->make(WS_CHILD | WS_DISABLED, 0, impl_->parent, 0, 0, area.right, area.bottom);
  if (!failure.empty()) return failure;
  UpdateWindow(impl_->window);
  return {};
}

bool SaverWindow::pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) impl_->ended = true;
    DispatchMessageW(&message);
  }
  if (impl_->parent && !impl_->ended) {
    // Its parent's size, followed: a child hears nothing of it.
    RECT area{};
    if (!IsWindow(impl_->parent) || !GetClientRect(impl_->parent, &area))
      impl_->ended = true;
    else if (area.right != impl_->width || area.bottom != impl_->height)
      SetWindowPos(impl_->window, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return impl_->ended;
}

void SaverWindow::present(const pc::Machine& machine) {
  HWND target = impl_->parent ? impl_->parent : impl_->window;
  HDC dc = impl_->window ? GetDC(target) : nullptr;
  impl_->picture.present(machine, dc, impl_->width, impl_->height);
  if (dc) ReleaseDC(target, dc);
}

}  // namespace win32
