// SPDX-License-Identifier: MIT
// make_icon: a build step that turns a picture written by advert-export into
// an application icon: the centred square of the picture, scaled down to
// SIZE x SIZE (frontends/icon).
//   make_icon PICTURE.png SIZE ICON.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/formats/png.h"
#include "frontends/formats/png_reading.h"
#include "frontends/icon/icon.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make_icon PICTURE.png SIZE ICON.png\n", stderr);
    return 2;
  }
  try {
    png_reading::Image picture = png_reading::read(argv[1]);
    int size = std::stoi(argv[2]);
    if (size < 1 || size > std::min(picture.width, picture.height))
      throw std::runtime_error("the size must be from 1 to the picture's shorter side");
    std::vector<std::uint32_t> pixels = icon::square(picture.pixels, picture.width, picture.height, size);
    formats::write_png(argv[3], pixels.data(), size, size);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
