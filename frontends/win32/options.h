// SPDX-License-Identifier: MIT
// The command lines of advert.exe and of a Windows screen saver (.scr).
#pragma once

#include <optional>
#include <string>

#include "frontends/message_file/message_file.h"

namespace win32 {

struct CommandLine {
  enum class Action { run, help, version };
  Action action = Action::run;
  std::optional<std::string> message;  // a board's own text file; "-" is standard input
  std::optional<message_file::Encoding> message_encoding;
  bool full_screen = false;
};

inline constexpr const char* usage_line =
    "usage: advert [--fullscreen] [--message FILE]\n"
    "       advert --help | --version\n";

// Reads advert.exe's command line; long options may be given with one dash
// too (-help). Throws cli::UsageError.
CommandLine parse_command_line(int argc, char* const* argv);

// What --help prints.
std::string help_text();

// What Windows asks of a screen saver, by its first argument: /s (or /S,
// -s) to run full screen, /p HWND to draw into the preview window HWND of
// the settings dialog, /c (or none) to show its own settings. "/c:HWND"
// and "/p:HWND" name the window after a colon, as some callers write them.
struct SaverCommand {
  enum class Action { settings, full_screen, preview };
  Action action = Action::settings;
  // The window that the settings dialog (/c) belongs to, or the preview's (/p).
  std::optional<unsigned long long> window;
};

// Throws cli::UsageError for an argument that is none of these.
SaverCommand parse_saver_command(int argc, char* const* argv);

}  // namespace win32
