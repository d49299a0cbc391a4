// SPDX-License-Identifier: MIT
// advert: the advertisement in a desktop window, or as a screen saver in a
// window another program owns.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "frontends/cli/command_line.h"
#include "frontends/message_file/message_option.h"
#include "frontends/process/error.h"
#include "frontends/process/process.h"
#include "frontends/saver/saver_run.h"
#include "frontends/version/version.h"
#include "frontends/window/options.h"
#include "frontends/window/windowed_run.h"

namespace {

// A standard stream that was closed is opened on /dev/null: otherwise the
// first file the program opens (the X server's connection, say) would take
// its number and receive what is written to it.
void open_closed_standard_streams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// advert's run: the window, or the screen saver's target. Throws what ends
// it early.
int run(int argc, char** argv) {
  const windowed::CommandLine line = windowed::parse_command_line(argc, argv);
  if (line.action == windowed::CommandLine::Action::help) {
    const std::string text = windowed::help_text();
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? process::code(process::Exit::success)
                                                                             : process::code(process::Exit::failure);
  }
  if (line.action == windowed::CommandLine::Action::version) return version::print("advert");
  if (message_file::Message message; !message_file::load_given(line, message))
    return process::code(process::Exit::failure);
  saver::TargetChoice choice = saver::choose_target(line.root, line.window_id);
  if (!choice.error.empty()) throw process::Error(choice.error, process::Exit::usage);
  if (choice.target) return saver::run(*choice.target);
  windowed::Options options;
  options.full_screen = line.full_screen;
  return windowed::run(options);
}

}  // namespace

// The last catch: whatever ends the run is reported on one line.
int main(int argc, char** argv) {
  open_closed_standard_streams();
  process::ignore_closed_pipes();
  try {
    return run(argc, argv);
  } catch (const cli::UsageError& error) {
    const int status = process::report("advert", error);
    std::fputs(windowed::usage_line, stderr);
    return status;
  } catch (const std::exception& error) {
    return process::report("advert", error);
  }
}
