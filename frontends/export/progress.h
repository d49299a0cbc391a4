// SPDX-License-Identifier: MIT
// A one-line progress bar for long exports, redrawn in place on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace exporter {

class Progress {
 public:
  // Seconds since some fixed moment.
  using Clock = std::function<double()>;

  // Counts `total` units and draws on `out` if `enabled`, but only once the
  // work has taken more than a second: short exports stay silent.
  Progress(std::int64_t total, std::FILE* out, bool enabled, Clock clock = steady_seconds);
  // On stderr, enabled when stderr is a terminal.
  explicit Progress(std::int64_t total);
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` of the total units are done. Redraws at most ten times a second,
  // as wide as `out`'s terminal is at that moment (80 columns where it does
  // not say), so that the line never wraps, even after a resize. The time
  // left comes from the rate of the last few seconds, so that it follows the
  // work that remains rather than cheap or costly work done before.
  void update(std::int64_t done);
  // Ends the bar's line, if one was drawn, so that later output starts afresh.
  void finish();

  // The bar's text: "frames 1234/2268 [#####.....] 0:03 left", in fewer
  // than `columns` characters (the last column left free: a character there
  // leaves some terminals about to wrap). A narrower terminal gets a shorter
  // bar, then none ("frames 1234/2268 0:03 left"), then only the numbers.
  static std::string line(std::int64_t done, std::int64_t total, double seconds_left,
                          int columns = std::numeric_limits<int>::max());
  static double steady_seconds();

 private:
  void draw(std::int64_t done, double now);

  std::int64_t total_;
  std::FILE* out_;
  bool enabled_;
  Clock clock_;
  double started_;
  double last_drawn_ = -1;
  std::int64_t done_ = 0;
  // (time, done) at each draw, back to the start of the rate's window.
  std::deque<std::pair<double, std::int64_t>> samples_;
  bool drawn_ = false;
  std::size_t drawn_length_ = 0;
};

}  // namespace exporter
