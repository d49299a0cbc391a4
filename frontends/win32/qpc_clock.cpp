// SPDX-License-Identifier: MIT
#include "frontends/win32/qpc_clock.h"

#include <windows.h>

namespace win32 {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int64_t ns_per_timer_unit = 100;
// Windows 10 1803's flag, which mingw-w64's headers may lack.
constexpr DWORD high_resolution_timer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
}  // namespace

QpcClock::QpcClock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
  origin_ = ticks();
  // Windows 10 1803 and later; elsewhere an ordinary timer, late by up to a tick.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, high_resolution_timer, TIMER_ALL_ACCESS);
  if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

QpcClock::~QpcClock() {
  if (timer_) CloseHandle(timer_);
}

std::int64_t QpcClock::ticks() const {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

std::int64_t QpcClock::now() {
  const std::int64_t elapsed = ticks() - origin_;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return elapsed / frequency_ * ns_per_second + elapsed % frequency_ * ns_per_second / frequency_;
}

void QpcClock::wait_until(std::int64_t deadline) {
  for (;;) {
    const std::int64_t left = deadline - now();
    if (left <= 0) return;
    if (!timer_) {
      Sleep(static_cast<DWORD>(left / 1'000'000 + 1));
      continue;
    }
    // A negative due time is relative, in 100 ns units.
    LARGE_INTEGER due;
    due.QuadPart = -((left + ns_per_timer_unit - 1) / ns_per_timer_unit);
    if (!SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      Sleep(static_cast<DWORD>(left / 1'000'000 + 1));
      continue;
    }
    WaitForSingleObject(timer_, INFINITE);
  }
}

}  // namespace win32
