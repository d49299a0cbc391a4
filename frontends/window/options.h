// SPDX-License-Identifier: MIT
// advert's command line.
#pragma once

#include <optional>
#include <string>

#include "frontends/message_file/message_file.h"

namespace windowed {

struct CommandLine {
  enum class Action { run, help, version };
  Action action = Action::run;
  std::optional<std::string> message;  // a board's own text file; "-" is standard input
  std::optional<message_file::Encoding> message_encoding;
  bool full_screen = false;
  // As a screen saver (see frontends/saver/saver_run.h): --root, and
  // --window-id's value as given.
  bool root = false;
  std::optional<std::string> window_id;
};

// The lines that a usage error and --help print.
inline constexpr const char* usage_line =
    "usage: advert [--fullscreen] [--message FILE]\n"
    "       advert [--message FILE] --root | --window-id ID\n"
    "       advert --help | --version\n";

// Reads advert's command line. Long options may be given with one dash
// too (-help), as X programs take them. Throws cli::UsageError.
CommandLine parse_command_line(int argc, char* const* argv);

// What --help prints.
std::string help_text();

}  // namespace windowed
