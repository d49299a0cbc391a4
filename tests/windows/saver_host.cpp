// SPDX-License-Identifier: MIT
// What the screen saver's tests do on Windows' side, as the settings
// dialog of Windows would, run under Wine:
//   saver_host preview WIDTH HEIGHT
//     makes a window titled "advert preview" whose drawable area is WIDTH x
//     HEIGHT (white), starts advert.scr, which stands beside this program,
//     with /p and the window's handle, and prints "started". Then reads
//     lines from standard input: "size WIDTH HEIGHT" resizes the drawable
//     area, "destroy" destroys the window and waits for advert.scr to end:
//     it prints "ended with status N, M ms after the window went", and
//     fails if advert.scr still runs 10 s later.
//   saver_host text ID
//     prints the text of the control ID of advert.scr's settings dialog
//     (found by its title) in UTF-8.
//   saver_host stored
//     prints the board's text file that the settings stored in the
//     registry, in UTF-8; fails when none is stored.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>
#include <thread>

#include "frontends/win32/registry.h"
#include "frontends/win32/saver_resources.h"

namespace {

constexpr UINT command_message = WM_APP + 1;
constexpr DWORD exit_wait_ms = 10000;
constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

struct Command {
  bool destroy = false;
  int width = 0, height = 0;
};

SIZE outer_size(int width, int height) {
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == command_message) {
    auto* command = reinterpret_cast<Command*>(l);
    if (command->destroy) {
      DestroyWindow(window);
      PostQuitMessage(0);
    } else {
      const SIZE size = outer_size(command->width, command->height);
      SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    delete command;
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

std::wstring beside_this_program(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

int preview(int width, int height) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = L"advert_preview_host";
  RegisterClassExW(&window_class);
  const SIZE size = outer_size(width, height);
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"advert preview", style, 0, 0, size.cx, size.cy,
                                nullptr, nullptr, instance, nullptr);
  if (!window) {
    std::fputs("saver_host: cannot make the window\n", stderr);
    return 1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  std::wstring command_line = L"\"" + beside_this_program(L"advert.scr") + L"\" /p " +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(window));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saver{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver)) {
    std::fprintf(stderr, "saver_host: cannot start advert.scr (error %lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(saver.hThread);
  std::puts("started");
  std::fflush(stdout);

  std::thread reader([window] {
    std::string word;
    while (std::cin >> word) {
      auto* command = new Command;
      if (word == "destroy") {
        command->destroy = true;
      } else if (word == "size" && std::cin >> command->width >> command->height) {
      } else {
        delete command;
        continue;
      }
      const bool destroy = command->destroy;
      PostMessageW(window, command_message, 0, reinterpret_cast<LPARAM>(command));
      if (destroy) return;
    }
  });
  reader.detach();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);

  const ULONGLONG gone = GetTickCount64();
  if (WaitForSingleObject(saver.hProcess, exit_wait_ms) != WAIT_OBJECT_0) {
    std::puts("advert.scr still runs 10 s after the window went");
    TerminateProcess(saver.hProcess, 1);
    return 1;
  }
  DWORD status = 0;
  GetExitCodeProcess(saver.hProcess, &status);
  std::printf("ended with status %lu, %llu ms after the window went\n", status, GetTickCount64() - gone);
  std::fflush(stdout);
  std::_Exit(0);
}

std::string utf8(const wchar_t* text) {
  std::string bytes(4 * std::wcslen(text) + 1, '\0');
  bytes.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
  if (!bytes.empty()) bytes.pop_back();
  return bytes;
}

int stored() {
  wchar_t path[32768] = {};
  DWORD bytes = sizeof path;
  if (RegGetValueW(HKEY_CURRENT_USER, win32::settings_key, win32::board_file_value, RRF_RT_REG_SZ, nullptr, path,
                   &bytes) != ERROR_SUCCESS)
    return 1;
  std::puts(utf8(path).c_str());
  return 0;
}

int dialog_text(int id) {
  HWND dialog = FindWindowW(nullptr, L"" settings_title);
  if (!dialog) {
    std::fputs("saver_host: no settings dialog\n", stderr);
    return 1;
  }
  wchar_t text[4096] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  std::puts(utf8(text).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "preview" && argc == 4) return preview(std::atoi(argv[2]), std::atoi(argv[3]));
  if (what == "text" && argc == 3) return dialog_text(std::atoi(argv[2]));
  if (what == "stored" && argc == 2) return stored();
  std::fputs("usage: saver_host preview WIDTH HEIGHT | text ID | stored\n", stderr);
  return 2;
}
