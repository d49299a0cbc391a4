// SPDX-License-Identifier: MIT
// make_icon_file: the Windows programs' icon file (advert.ico), which their
// resources carry for Explorer and the list of screen savers: frame
// ADVERT_PICTURE_FRAME at the sizes that Windows shows.
//   make_icon_file ICON.ico          writes it
//   make_icon_file --check ICON.ico  fails unless ICON.ico is what it would write
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "frontends/win32/icons.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fputs("usage: make_icon_file [--check] ICON.ico\n", stderr);
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::vector<std::uint8_t> made = win32::icon_file(win32::icon_pictures({16, 24, 32, 48, 64, 256}));
  if (check) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (kept == made) return 0;
    std::fprintf(stderr, "%s is out of date: make_icon_file %s makes it anew\n", path, path);
    return 1;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(made.data()), static_cast<std::streamsize>(made.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon_file: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
