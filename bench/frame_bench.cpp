// SPDX-License-Identifier: MIT
// One frame's band passes and the scan-out of one screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bands/bands.h"
#include "flow/flow.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "softpc/scan_out_cache.h"

namespace {

struct ReadyMachine {
  // Declaration order matters: machine is built on clock, attached on machine.
  pc::VirtualClock clock;
  pc::Machine machine{clock};
  pc::AttachedMachine attached{machine};
  ReadyMachine() {
    machine.set_mode(0x12);
    machine.address_video(screen::video_segment);
    // Index 2, the map mask, gets 8, so writes reach plane 3 alone.
    machine.out16(0x3C4, 0x0802);
    advert::prepare_effect_plane();
  }
};

void BandPasses(benchmark::State& state) {
  ReadyMachine ready;
  std::uint16_t a = 0, b = 10;
  for (auto _ : state) {
    advert::draw_bands(a, b);
    // Both phases wrap at 65,536, a whole number of 2,048-unit periods, so the bands move on
    // without a jump.
    a += 7;
    b += 17;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BandPasses);

void ScanOut(benchmark::State& state) {
  ReadyMachine ready;
  // Allocated outside the loop to keep it untimed; the picture stays the start-up bands.
  std::vector<std::uint32_t> pixels(screen::pixels);
  for (auto _ : state) {
    ready.machine.scan_out(pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(ScanOut);

// One frame of the animation as a window shows it: the band passes at the
// program's own phase steps, then the kept picture brought up to date, at
// the scale of the argument (1 in a 640x480 window; 2 and 4 on 1920x1080
// and 3840x2160 screens), in rows that start on a cache line as the window
// system's shared images do.
void KeptFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  constexpr std::size_t line_pixels = 16;
  ReadyMachine ready;
  const int pitch = screen::width * scale;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * screen::height * scale + line_pixels);
  std::uint32_t* origin = pixels.data();
  while (reinterpret_cast<std::uintptr_t>(origin) % (line_pixels * sizeof *origin)) ++origin;
  pc::ScanOutCache cache;
  std::uint16_t a = 0, b = 0;
  std::size_t parts = 0;
  for (auto _ : state) {
    advert::draw_bands(a, b);
    a += advert::phase_a_step;
    b += advert::phase_b_step;
    parts += cache.draw(ready.machine, {origin, pitch, scale}).size();
    benchmark::DoNotOptimize(origin);
  }
  state.counters["parts"] = benchmark::Counter(static_cast<double>(parts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(KeptFrame)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
