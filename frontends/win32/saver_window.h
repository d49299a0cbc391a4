// SPDX-License-Identifier: MIT
// The screen saver's window (advert.scr): over the whole primary monitor,
// above every other window and the pointer hidden, until a key, a click or
// the pointer moved more than a few pixels; or drawn into the settings
// dialog's preview window, filling it and following its size until that
// window goes. It reads no keys for the program.
#pragma once

#include <memory>
#include <string>

#include "softpc/machine.h"

namespace win32 {

class SaverWindow {
 public:
  SaverWindow();
  ~SaverWindow();
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  // Each opens and shows the window; an empty string, or why it failed.
  std::string open_full_screen();
  // `parent` is the preview window's handle (HWND).
  std::string open_preview(void* parent);
  // Handles the messages that wait; true once the screen saver should end.
  bool pump_messages();
  void present(const pc::Machine& machine);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace win32
