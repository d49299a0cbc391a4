// SPDX-License-Identifier: MIT
// advert.scr: the advertisement as a Windows screen saver. Windows starts it
// with /s to run full screen, /p HWND to draw into the settings dialog's
// preview, /c (or nothing) to show its own settings.
#include <windows.h>

#include <exception>
#include <string>

#include "frontends/cli/command_line.h"
#include "frontends/process/error.h"
#include "frontends/win32/board_file.h"
#include "frontends/win32/options.h"
#include "frontends/win32/registry.h"
#include "frontends/win32/saver_window.h"
#include "frontends/win32/settings_dialog.h"
#include "frontends/win32/standard_streams.h"
#include "frontends/win32/windows_run.h"
#include "softpc/program.h"

namespace {

// Named once for the user's session: a second /s leaves the first alone.
constexpr wchar_t running_mutex[] = L"Local\\fi.punainenkaista.advert.scr";

// The board's text that the settings stored. One that has become unreadable
// since (moved, changed, on a drive that went) gives way to the stock text
// without a word: over a locked screen there is no one to answer a message
// box, and the settings dialog says what is wrong with it.
void load_stored_text() {
  const std::optional<std::wstring> path = win32::stored_board_file();
  if (!path) return;
  try {
    pc::load_message(win32::read_board_file(*path));
  } catch (const message_file::Refused&) {
  }
}

int run_saver(win32::SaverWindow& window, const std::string& failure) {
  if (!failure.empty()) {
    // On standard error alone, where there is one: no message box over the screen.
    std::fprintf(stderr, "advert.scr: cannot open its window (%s)\n", failure.c_str());
    return process::code(process::Exit::failure);
  }
  load_stored_text();
  win32::PacedWindow paced;
  paced.take_messages = [&](pc::Keyboard&) { return window.pump_messages(); };
  paced.present = [&](const pc::Machine& m) { window.present(m); };
  return win32::run_paced(paced);
}

}  // namespace

int main(int argc, char** argv) {
  win32::set_up_standard_streams();
  win32::SaverCommand command;
  try {
    command = win32::parse_saver_command(argc, argv);
  } catch (const cli::UsageError& error) {
    win32::report("advert", std::string("advert.scr: ") + error.what());
    return process::code(process::Exit::usage);
  }
  try {
    switch (command.action) {
      case win32::SaverCommand::Action::settings:
        return win32::run_settings(command.window ? reinterpret_cast<void*>(*command.window) : nullptr);
      case win32::SaverCommand::Action::preview: {
        win32::SaverWindow window;
        return run_saver(window, window.open_preview(reinterpret_cast<void*>(*command.window)));
      }
      case win32::SaverCommand::Action::full_screen: {
        HANDLE running = CreateMutexW(nullptr, FALSE, running_mutex);
        if (running && GetLastError() == ERROR_ALREADY_EXISTS) {
          CloseHandle(running);
          return process::code(process::Exit::success);
        }
        win32::SaverWindow window;
        const int status = run_saver(window, window.open_full_screen());
        if (running) CloseHandle(running);
        return status;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "advert.scr: %s\n", error.what());
  }
  return process::code(process::Exit::failure);
}
