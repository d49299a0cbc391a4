// SPDX-License-Identifier: MIT
// Build-time tool: the facts that the manual pages and the other installed
// texts name, from the constants the programs use, as CMake set() commands
// for packaging/install_file.cmake.
//
// Usage: manual_facts OUTPUT.cmake
#include <cstdio>
#include <string>

#include "frontends/formats/loop_timing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: manual_facts OUTPUT.cmake\n", stderr);
    return 2;
  }
  const std::pair<const char*, std::string> facts[] = {
      {"ADVERT_LOOP_FIRST_FRAME", std::to_string(formats::loop_first_frame)},
      {"ADVERT_LOOP_LAST_FRAME", std::to_string(formats::loop_last_frame)},
      {"ADVERT_LOOP_PERIOD", std::to_string(formats::loop_period)},
      {"ADVERT_LOOP_SECONDS", formats::loop_seconds_text()},
      {"ADVERT_FRAME_RATE", formats::frame_rate_text()},
      {"ADVERT_FRAMES_PER_SECOND", formats::frames_per_second_text()},
  };
  std::string text;
  for (const auto& [name, value] : facts) text += std::string("set(") + name + " \"" + value + "\")\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "manual_facts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
