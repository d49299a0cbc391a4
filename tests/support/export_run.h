// SPDX-License-Identifier: MIT
// Runs the built advert-export as its users do, and the headless stills its
// files are checked against. The test target defines ADVERT_EXPORT_PATH.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "tests/support/command_run.h"

namespace export_run {

namespace fs = std::filesystem;

// Runs advert-export with `args`, its output streams into files (so that
// standard error is not a terminal).
inline command_run::Outcome run_export(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> words{ADVERT_EXPORT_PATH};
  words.insert(words.end(), args.begin(), args.end());
  return command_run::run(words, dir);
}

// The headless screens after the given frames, in increasing order.
inline std::vector<std::vector<std::uint32_t>> stills(const std::vector<std::int64_t>& frames) {
  std::vector<std::vector<std::uint32_t>> result(frames.size());
  pc::run_headless(frames.front(), frames.back(), [&](std::int64_t frame, const pc::Machine& machine) {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i] == frame) {
        result[i].resize(screen::pixels);
        machine.scan_out(result[i].data());
      }
  });
  return result;
}

// `small` (small_width pixels wide) with each pixel drawn as a scale x scale square.
inline std::vector<std::uint32_t> upscaled(const std::vector<std::uint32_t>& small, int small_width, int scale) {
  const int width = small_width * scale;
  std::vector<std::uint32_t> big(small.size() * scale * scale);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = small[i / width / scale * small_width + i % width / scale];
  return big;
}

}  // namespace export_run
