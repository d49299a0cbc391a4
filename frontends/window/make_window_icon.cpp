// SPDX-License-Identifier: MIT
// make_window_icon: a build step that writes the window's icon as C++: the
// screen after frame FRAME, its centred square scaled down to SIZE x SIZE
// as the installed icons are (frontends/icon), so that the window shows
// the same picture without reading a file.
//   make_window_icon FRAME SIZE HEADER.h
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/icon/icon.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make_window_icon FRAME SIZE HEADER.h\n", stderr);
    return 2;
  }
  const std::int64_t frame = std::stoll(argv[1]);
  const int size = std::stoi(argv[2]);
  if (frame < 0 || size < 1 || size > screen::height) {
    std::fputs("make_window_icon: FRAME from 0, SIZE from 1 to the screen's height\n", stderr);
    return 2;
  }
  std::vector<std::uint32_t> screen(screen::pixels);
  pc::run_headless(frame, frame, [&](std::int64_t, const pc::Machine& machine) { machine.scan_out(screen.data()); });
  const std::vector<std::uint32_t> pixels = icon::square(screen, screen::width, screen::height, size);

  std::ofstream out(argv[3]);
  out << "// Made by make_window_icon: the screen after frame " << frame << ", " << size << "x" << size
      << ", 0xAARRGGBB row by row.\n"
         "#pragma once\n\n#include <cstdint>\n\nnamespace windowed {\n\n"
      << "inline constexpr int window_icon_size = " << size << ";\n"
      << "inline constexpr std::uint32_t window_icon[] = {";
  char word[16];
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::snprintf(word, sizeof word, "0x%08X,", static_cast<unsigned>(pixels[i]));
    out << (i % 8 == 0 ? "\n    " : " ") << word;
  }
  out << "\n};\n\n}  // namespace windowed\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_window_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
