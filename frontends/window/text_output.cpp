// SPDX-License-Identifier: MIT
#include "frontends/window/text_output.h"

#include <sys/stat.h>

namespace windowed {

// Judges by the open file's type, not its name; when fstat fails, the answer is false.
bool takes_the_text(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

}  // namespace windowed
