// SPDX-License-Identifier: MIT
// The screen saver's settings (advert.scr /c, or no argument): a dialog
// that picks the board's own text file, read as --message's is and refused
// there with the reader's words, and stores the choice (registry.h).
#pragma once

namespace win32 {

// Shows the dialog, owned by `owner` (an HWND, or null), until OK or
// Cancel; returns the process exit status.
int run_settings(void* owner);

}  // namespace win32
