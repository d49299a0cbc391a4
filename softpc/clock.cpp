// SPDX-License-Identifier: MIT
#include "softpc/clock.h"

#include <cerrno>
#include <ctime>

namespace pc {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * ns_per_second + ts.tv_nsec;
}
}  // namespace

MonotonicClock::MonotonicClock() : origin_(monotonic_ns()) {}

std::int64_t MonotonicClock::now() { return monotonic_ns() - origin_; }

void MonotonicClock::wait_until(std::int64_t deadline) {
  std::int64_t absolute = origin_ + deadline;
  timespec ts{static_cast<time_t>(absolute / ns_per_second), static_cast<long>(absolute % ns_per_second)};
  // A signal cuts the sleep short; sleep on to the same absolute deadline.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace pc
