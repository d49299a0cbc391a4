// SPDX-License-Identifier: MIT
// advert_com_cost: runs ADVERT.COM instruction by instruction on the software
// PC and prints what a frame costs it, from the end of one retrace to the
// program's next retrace wait: instructions and bytes stored to video memory,
// the least, the median and the most over the frames. Exit status 1 when the
// most is over its goal or the file over its size.
//
//   advert_com_cost [--frames N] [ADVERT.COM]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tests/harness/com_frames.h"
#include "tests/harness/com_runner.h"

namespace {

// One step per refresh on a 386SX-16 on an ISA VGA: at 5 clocks an
// instruction and 1 us a video byte, 34,000 instructions and 5,760 bytes take
// 10.6 + 5.8 ms of the 16.68 ms refresh.
constexpr std::uint64_t instruction_goal = 34'000;
constexpr std::uint64_t store_goal = 5'760;
// The size limit that the build holds ADVERT.COM to.
constexpr std::size_t size_goal = ADVERT_COM_SIZE_LIMIT;
// The widths repeat every 2,048 frames; the first 219 are not steady yet.
constexpr std::int64_t default_frames = 2'300;

struct Spread {
  std::uint64_t min, median, max;
};

Spread spread(std::vector<std::uint64_t> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

// Prints the spread and says whether its most meets the goal.
bool print(const char* what, Spread s, std::uint64_t goal) {
  std::printf("%-20s min %7llu  median %7llu  max %7llu   goal <= %llu: %s\n", what,
              static_cast<unsigned long long>(s.min), static_cast<unsigned long long>(s.median),
              static_cast<unsigned long long>(s.max), static_cast<unsigned long long>(goal),
              s.max <= goal ? "met" : "NOT met");
  return s.max <= goal;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = ADVERT_COM_PATH;
  std::int64_t frames = default_frames;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoll(argv[++i]);
    } else if (argv[i][0] != '-') {
      path = argv[i];
    } else {
      std::fprintf(stderr, "usage: advert_com_cost [--frames N] [ADVERT.COM]\n");
      return 2;
    }
  }
  if (frames < 2) {
    std::fprintf(stderr, "advert_com_cost: --frames needs at least 2\n");
    return 2;
  }

  try {
    std::vector<std::uint8_t> image = com::read_program_file(path);
    com::ComFrames run(
        image, frames, frames, [](std::int64_t, const pc::Machine&) {}, true);
    com::Outcome outcome = run.finish();
    if (outcome.ending != com::Ending::terminate_call) {
      std::fprintf(stderr, "advert_com_cost: the program did not end normally: %s\n", outcome.fault.c_str());
      return 1;
    }
    const std::vector<com::FrameCost>& costs = run.runner().frame_costs();
    if (costs.empty()) {
      std::fprintf(stderr, "advert_com_cost: no whole frame was seen\n");
      return 1;
    }
    std::vector<std::uint64_t> instructions, stores;
    for (const com::FrameCost& cost : costs) {
      instructions.push_back(cost.instructions);
      stores.push_back(cost.stores);
    }
    std::printf("%s: %zu bytes (goal <= %zu: %s), %zu frames measured\n", path.c_str(), image.size(), size_goal,
                image.size() <= size_goal ? "met" : "NOT met", costs.size());
    bool met = image.size() <= size_goal;
    met &= print("instructions/frame", spread(instructions), instruction_goal);
    met &= print("video stores/frame", spread(stores), store_goal);
    if (!met) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "advert_com_cost: %s\n", e.what());
    return 1;
  }
  return 0;
}
