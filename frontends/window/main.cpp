// advert: the advertisement in a desktop window. It takes no arguments but
// --help and --version.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/process/process.h"
#include "frontends/version/version.h"
#include "frontends/window/windowed_run.h"

namespace {

constexpr const char* usage_line = "usage: advert [--help | --version]\n";

constexpr const char* help_text =
    "\n"
    "Shows the advertisement of a dial-up bulletin board in a 640x480 window, as\n"
    "it ran under DOS on a PC with VGA: a Finnish text over three red bands that\n"
    "ripple in step with the display. Any key ends it.\n"
    "\n"
    "With standard output a regular file or a pipe, the text goes there instead\n"
    "(in code page 437) and the screen shows the bands alone.\n"
    "\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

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

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_streams();
  process::ignore_closed_pipes();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    bool written = std::fputs(usage_line, stdout) >= 0 && std::fputs(help_text, stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return version::print("advert");
  if (argc > 2) {
    std::fprintf(stderr, "advert: it takes at most one argument\n%s", usage_line);
    return 2;
  }
  if (argc == 2) {
    std::fprintf(stderr, "advert: unknown argument '%s'\n%s", argv[1], usage_line);
    return 2;
  }
  return windowed::run();
}
