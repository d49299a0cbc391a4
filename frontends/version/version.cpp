// SPDX-License-Identifier: MIT
#include "frontends/version/version.h"

#include <cstdio>

#include "git_description.h"

namespace version {

// Builds the --version text from two macros and prints it, leaving out the git part when its
// string is empty.
const char* release() { return ADVERT_VERSION; }

const char* git_description() { return ADVERT_GIT_DESCRIPTION; }

std::string text(const char* program) {
  std::string line = std::string(program) + " " + release();
  if (*git_description()) line += std::string(" (git ") + git_description() + ")";
  return line + "\nReleased under the MIT License.\n";
}

int print(const char* program) {
  std::string shown = text(program);
  bool written = std::fputs(shown.c_str(), stdout) >= 0;
  // The flush comes first so that it runs even after a failed fputs; buffered text may meet a full
  // disk only here.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace version
