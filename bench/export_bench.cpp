// SPDX-License-Identifier: MIT
// The loop export: frames 220 to 2,267 as an animated GIF, as
// `advert-export --loop` writes it, and the headless run alone without the
// GIF encoding, to tell the two costs apart.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/formats/gif.h"
#include "frontends/formats/loop_timing.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "tests/support/scratch_folder.h"

namespace {

// Calls `shown(frame, machine, delay_cs)` for every frame the loop shows.
template <typename Shown>
void run_loop(Shown shown) {
  formats::FramePlan plan(formats::loop_first_frame, formats::loop_last_frame);
  pc::run_headless(0, formats::loop_last_frame, [&](std::int64_t frame, const pc::Machine& machine) {
    std::int64_t index = plan.index_of(frame);
    if (index >= 0) shown(machine, plan[index].delay_cs);
  });
}

void LoopExport(benchmark::State& state) {
  ScratchFolder scratch("advert-bench");
  const std::string output = scratch.path + "/loop.gif";
  const int scale = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> values(screen::pixels);
  for (auto _ : state) {
    formats::GifWriter gif(output, screen::width, screen::height, scale);
    run_loop([&](const pc::Machine& machine, int delay_cs) {
      machine.screen_values(values.data());
      gif.add_frame(values.data(), machine.colour_table(), delay_cs);
    });
    gif.finish();
  }
  struct stat written {};
  stat(output.c_str(), &written);
  state.counters["bytes"] = static_cast<double>(written.st_size);
}
BENCHMARK(LoopExport)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoopRunWithoutEncoding(benchmark::State& state) {
  std::vector<std::uint8_t> values(screen::pixels);
  for (auto _ : state) {
    run_loop([&](const pc::Machine& machine, int) {
      machine.screen_values(values.data());
      benchmark::DoNotOptimize(values.data());
    });
  }
}
BENCHMARK(LoopRunWithoutEncoding)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
