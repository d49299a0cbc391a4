// SPDX-License-Identifier: MIT
// Runs advert in its window for a while and reports how the frames were
// paced and what the process cost: how late each picture reached the window
// system after its retrace began, and the processor time used.
//   window-pacing [SECONDS [LATENESS_FILE]]
// Needs a display. The per-frame lateness in ns goes to LATENESS_FILE, one a line.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frontends/process/error.h"
#include "frontends/process/process.h"
#include "frontends/window/windowed_run.h"

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
// Counted in retraces from the first picture's, not in pictures, so a skipped retrace uses up part
// of the settling time too.
constexpr std::int64_t settle_frames = 60;  // start-up and the first pictures are left out

// Adds user and system time of the whole process, all its threads together, so a difference of two
// readings can exceed the wall time between them.
std::int64_t cpu_ns() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) { return std::int64_t{t.tv_sec} * ns_per_second + t.tv_usec * 1000; };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Sorts its own copy, so the caller's list keeps the order of presentation. The rank is rounded to
// the nearest entry: of 600 values, 0.99 gives 0.99 * 599 + 0.5 = 593.51, so entry 593. The list
// must hold at least one value.
double percentile(std::vector<std::int64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return static_cast<double>(values[at]);
}

}  // namespace

int main(int argc, char** argv) {
  process::ignore_closed_pipes();
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const char* lateness_path = argc > 2 ? argv[2] : nullptr;
  // atof gives 0 for text that is no number, so such an argument ends here too.
  if (seconds <= 0 || argc > 3) {
    std::fputs("usage: window-pacing [SECONDS [LATENESS_FILE]]\n", stderr);
    return 2;
  }

  std::vector<std::int64_t> lateness;
  std::int64_t first_retrace = -1, last_retrace = -1, missed = 0;
  // Zero in wall_start or wall_end means that the moment has not come yet; the callback tests for
  // it.
  std::int64_t cpu_start = 0, wall_start = 0, cpu_end = 0, wall_end = 0;
  const auto measured_ns = static_cast<std::int64_t>(seconds * ns_per_second);

  windowed::Options options;
  options.on_presented = [&](pc::Machine& machine, const windowed::FrameTiming& timing) {
    if (first_retrace < 0) first_retrace = timing.retrace;
    if (timing.retrace < first_retrace + settle_frames) return;
    // The first settled picture only starts both clocks and sets last_retrace, which the next
    // picture's count of gaps needs.
    if (wall_start == 0) {
      wall_start = timing.presented;
      cpu_start = cpu_ns();
    } else {
      lateness.push_back(timing.presented - timing.deadline);
      // Consecutive retraces add 0; going from retrace 100 to 103 adds 2.
      missed += timing.retrace - last_retrace - 1;
    }
    last_retrace = timing.retrace;
    // The test of wall_end lets this happen once, so the key is pushed a single time and both end
    // readings belong to the same picture.
    if (timing.presented - wall_start >= measured_ns && wall_end == 0) {
      wall_end = timing.presented;
      cpu_end = cpu_ns();
      machine.keyboard.push(pc::enter_keystroke);
    }
  };
  int status = 0;
  try {
    status = windowed::run(options);
  } catch (const std::exception& error) {
    return process::report("window-pacing", error);
  }
  // An empty list must stop here, since percentile needs a value.
  if (status != 0 || lateness.empty()) {
    std::fprintf(stderr, "window-pacing: the run ended with status %d after %zu frames\n", status, lateness.size());
    return 1;
  }

  if (lateness_path) {
    std::FILE* out = std::fopen(lateness_path, "w");
    if (!out) {
      std::perror(lateness_path);
      return 1;
    }
    for (std::int64_t ns : lateness) std::fprintf(out, "%lld\n", static_cast<long long>(ns));
    std::fclose(out);
  }
  double wall = static_cast<double>(wall_end - wall_start);
  std::printf("frames presented: %zu over %.2f s (%.3f Hz), retraces without a picture: %lld\n", lateness.size(),
              wall / ns_per_second, static_cast<double>(lateness.size()) * ns_per_second / wall,
              static_cast<long long>(missed));
  std::printf("lateness after the retrace began: median %.1f us, 99th percentile %.1f us, worst %.1f us\n",
              percentile(lateness, 0.5) / 1000, percentile(lateness, 0.99) / 1000, percentile(lateness, 1.0) / 1000);
  // Both differences span the same two pictures: 50 ms of processor time in 10 s is 0.50%.
  std::printf("processor: %.2f%% of one core\n", 100.0 * static_cast<double>(cpu_end - cpu_start) / wall);
  return 0;
}
