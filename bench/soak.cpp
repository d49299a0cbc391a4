// SPDX-License-Identifier: MIT
// advert-soak: runs the advertisement headless for a long time and checks
// that it stays right: the effect plane against an independent rendering of
// the steady shapes at frame 220 and every 1,000th frame after it, and the
// process's resident memory flat over the last nine tenths of the run (the
// first tenth lets the allocator settle).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "tests/support/reference.h"

namespace {

constexpr std::int64_t default_frames = 1'000'000;
constexpr std::int64_t first_steady_frame = 220;
constexpr std::int64_t check_every = 1'000;
// Resident memory may move by a few pages as the allocator settles; a leak of
// a byte a frame would be a megabyte over the default run.
constexpr long rss_tolerance_bytes = 512 * 1024;

constexpr const char* usage_text =
    "usage: advert-soak [--frames N]\n"
    "\n"
    "Runs the advertisement headless for N frames (default 1,000,000, N >= 220),\n"
    "compares the effect plane with the steady shapes at frame 220 and every\n"
    "1,000th frame after it and at the last, and watches the resident memory.\n"
    "Exits 1 if a check fails or the memory grows after the first tenth of the\n"
    "run. (Under AddressSanitizer set ASAN_OPTIONS=quarantine_size_mb=0: its\n"
    "quarantine of freed memory grows by design.)\n";

long resident_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

double mib(long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  std::int64_t frames = default_frames;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_text, stdout);
      return 0;
    }
    char* end = nullptr;
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::strtoll(argv[++i], &end, 10);
      if (*end == '\0' && frames >= first_steady_frame) continue;
    }
    std::fprintf(stderr, "advert-soak: bad argument '%s'\n%s", arg.c_str(), usage_text);
    return 2;
  }

  std::int64_t checks = 0, mismatches = 0;
  long rss_first = -1, rss_settled = -1, rss_last = -1, rss_max = -1;
  std::int64_t settled_frame = -1;
  auto started = std::chrono::steady_clock::now();

  pc::run_headless(first_steady_frame, frames, [&](std::int64_t frame, const pc::Machine& machine) {
    if ((frame - first_steady_frame) % check_every != 0 && frame != frames) return;
    std::vector<std::uint8_t> want =
        reference::steady_plane(reference::frame_phase_a(frame), reference::frame_phase_b(frame));
    ++checks;
    if (!std::equal(want.begin(), want.end(), machine.memory.planes[3])) {
      if (++mismatches <= 10)
        std::fprintf(stderr, "advert-soak: frame %lld differs from the steady shapes\n", static_cast<long long>(frame));
    }
    long rss = resident_bytes();
    if (rss_first < 0) rss_first = rss;
    if (settled_frame < 0 && frame >= frames / 10) {
      settled_frame = frame;
      rss_settled = rss;
    }
    rss_last = rss;
    if (settled_frame >= 0) rss_max = std::max(rss_max, rss);
  });

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  bool memory_flat = rss_settled > 0 && rss_max - rss_settled <= rss_tolerance_bytes;
  std::printf("frames:        %lld in %.2f s (%.0f frames/s)\n", static_cast<long long>(frames), seconds,
              static_cast<double>(frames) / seconds);
  std::printf("plane checks:  %lld, %lld differing\n", static_cast<long long>(checks),
              static_cast<long long>(mismatches));
  std::printf("resident:      %.2f MiB at frame %lld, %.2f MiB at frame %lld, %.2f MiB at the end\n", mib(rss_first),
              static_cast<long long>(first_steady_frame), mib(rss_settled), static_cast<long long>(settled_frame),
              mib(rss_last));
  std::printf("               %+.0f KiB at most since frame %lld (%s)\n",
              static_cast<double>(rss_max - rss_settled) / 1024.0, static_cast<long long>(settled_frame),
              memory_flat ? "flat" : "GROWING");
  return mismatches == 0 && memory_flat ? 0 : 1;
}
