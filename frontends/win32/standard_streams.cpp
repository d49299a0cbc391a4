// SPDX-License-Identifier: MIT
#include "frontends/win32/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "frontends/win32/wide_text.h"

namespace win32 {

namespace {

bool given(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void set_up_standard_streams() {
  // Both are looked up before a console is attached, so that a handle gained from the console is
  // not taken for one that was given. With only one missing, only that one is reopened and the
  // other keeps its redirection.
  const bool output = given(STD_OUTPUT_HANDLE), error = given(STD_ERROR_HANDLE);
  if ((!output || !error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
  }
  // A board's text read from standard input is bytes: no CR LF turned into
  // LF, no Ctrl+Z taken for its end.
  _setmode(_fileno(stdin), _O_BINARY);
}

bool stdout_takes_the_text() {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  // A console and NUL are both FILE_TYPE_CHAR, so neither passes.
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void write_stdout(const char* bytes, std::size_t count) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    DWORD written = 0;
    // WriteFile may take only part: if 60 of 100 bytes go out, the next turn sends the other 40.
    // Stopping at 0 written keeps the loop from running for ever.
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return;
    bytes += written;
    count -= written;
  }
}

void report(const char* title, const std::string& text) {
  // The console window counts too, for a stderr that set_up_standard_streams opened on the
  // parent's console.
  if (given(STD_ERROR_HANDLE) || GetConsoleWindow()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace win32
