// advert: the advertisement in a desktop window. It takes no arguments.
#include <cstdio>

#include "tools/window/windowed_run.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("usage: advert\n(it takes no arguments; any key ends it)\n", stderr);
    return 2;
  }
  return windowed::run();
}
