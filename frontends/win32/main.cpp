// SPDX-License-Identifier: MIT
// advert.exe: the advertisement in a window on Windows.
#include <cstdio>
#include <exception>
#include <string>

#include "frontends/cli/command_line.h"
#include "frontends/message_file/message_file.h"
#include "frontends/process/error.h"
#include "frontends/version/version.h"
#include "frontends/win32/icons.h"
#include "frontends/win32/options.h"
#include "frontends/win32/standard_streams.h"
#include "frontends/win32/windows_run.h"
#include "softpc/program.h"

// Runs advert from its arguments to its exit code. Help and version are answered before any
// picture is made or message read; otherwise the icons, then the optional message, then the window
// follow in that order. A refused message or an exception from the run is reported and becomes a
// failure code, while bad usage has a code of its own.
int main(int argc, char** argv) {
  win32::set_up_standard_streams();
  win32::CommandLine line;
  try {
    line = win32::parse_command_line(argc, argv);
  } catch (const cli::UsageError& error) {
    win32::report("advert", std::string("advert: ") + error.what() + "\n" + win32::usage_line);
    return process::code(process::Exit::usage);
  }
  if (line.action == win32::CommandLine::Action::help) {
    const std::string text = win32::help_text();
    // fputs may only fill a buffer, so the flush is what brings out a failed write, such as to a
    // full disk, and turns it into a failure status.
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? process::code(process::Exit::success)
                                                                             : process::code(process::Exit::failure);
  }
  if (line.action == win32::CommandLine::Action::version) return version::print("advert");
  win32::RunOptions options;
  options.full_screen = line.full_screen;
  // Must come before pc::load_message: the icons are drawn by running the machine, and a loaded
  // message would take the stock text's place in them.
  options.icons = win32::window_icons();
  if (line.message) {
    try {
      pc::load_message(message_file::read(*line.message, line.message_encoding.value_or(message_file::Encoding::utf8)));
    } catch (const message_file::Refused& refused) {
      win32::report("advert", refused.what());
      return process::code(process::Exit::failure);
    }
  }
  try {
    return win32::run_in_window(options);
  } catch (const std::exception& error) {
    // Whatever ends the run early (memory, above all) is said, not left to
    // terminate.
    win32::report("advert", std::string("advert: ") + error.what());
    return process::code(process::Exit::failure);
  }
}
