// SPDX-License-Identifier: MIT
// Time sources for the retrace: a virtual clock that jumps to any deadline at
// once (headless runs) and the host's monotonic clock (a window).
#pragma once

#include <cstdint>

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since the machine was switched on.
  virtual std::int64_t now() = 0;
  // Returns no earlier than `deadline` (absolute, in the units of now()).
  virtual void wait_until(std::int64_t deadline) = 0;
};

class VirtualClock final : public Clock {
 public:
  std::int64_t now() override { return time_; }
  void wait_until(std::int64_t deadline) override {
    if (deadline > time_) time_ = deadline;
  }

 private:
  std::int64_t time_ = 0;
};

// Sleeps rather than spins, against absolute deadlines so that it never drifts.
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  std::int64_t now() override;
  void wait_until(std::int64_t deadline) override;

 private:
  std::int64_t origin_;
};

}  // namespace pc
