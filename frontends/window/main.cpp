// advert: the advertisement in a desktop window. It takes no arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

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

}  // namespace

int main(int argc, char**) {
  open_closed_standard_streams();
  // A closed pipe on standard output or error is a failed write, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1) {
    std::fputs("usage: advert\n(it takes no arguments; any key ends it)\n", stderr);
    return 2;
  }
  return windowed::run();
}
