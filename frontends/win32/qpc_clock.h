// SPDX-License-Identifier: MIT
// The host's clock for the retrace on Windows: the performance counter
// (QueryPerformanceCounter) for the time, and a high-resolution waitable
// timer for the sleeps, which the default timer (about 15.6 ms a tick)
// would make late by most of a frame.
#pragma once

#include <cstdint>

#include "softpc/clock.h"

namespace win32 {

class QpcClock final : public pc::Clock {
 public:
  QpcClock();
  ~QpcClock() override;
  QpcClock(const QpcClock&) = delete;
  QpcClock& operator=(const QpcClock&) = delete;

  std::int64_t now() override;
  // Sleeps to the deadline (absolute, so that it never drifts).
  void wait_until(std::int64_t deadline) override;

 private:
  std::int64_t ticks() const;

  std::int64_t frequency_;
  std::int64_t origin_;
  void* timer_;
};

}  // namespace win32
