// SPDX-License-Identifier: MIT
#include "frontends/export/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "frontends/atomic_file/interruption.h"

namespace exporter {

namespace {
constexpr double silent_seconds = 1.0;
constexpr double redraw_seconds = 0.1;
constexpr int bar_width = 30;
// A bar narrower than this says too little to be worth its room.
constexpr int narrowest_bar = 10;
// Where the terminal does not tell its width.
constexpr int default_columns = 80;

// The width of the terminal on `fd` now: asked at each draw, so that the bar
// follows a resize without a signal handler.
int columns_of(int fd) {
  struct winsize size {};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return default_columns;
  return size.ws_col;
}
// How far back the rate that gives the time left looks.
constexpr double rate_seconds = 5.0;
}  // namespace

double Progress::steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Progress::Progress(std::int64_t total, std::FILE* out, bool enabled, Clock clock)
    : total_(std::max<std::int64_t>(total, 1)),
      out_(out),
      enabled_(enabled),
      clock_(std::move(clock)),
      started_(clock_()) {
  samples_.emplace_back(started_, 0);
}

Progress::Progress(std::int64_t total) : Progress(total, stderr, isatty(STDERR_FILENO) == 1) {}

std::string Progress::line(std::int64_t done, std::int64_t total, double seconds_left, int columns) {
  const auto left = static_cast<long long>(std::ceil(std::max(seconds_left, 0.0)));
  char time_buffer[32];
  std::snprintf(time_buffer, sizeof time_buffer, "%lld:%02lld left", left / 60, left % 60);
  const std::string count = std::to_string(done) + "/" + std::to_string(total), time_left = time_buffer;
  const std::size_t room = std::max(columns, 1) - 1;
  const std::string head = "frames " + count + " [", tail = "] " + time_left;
  const std::size_t around = head.size() + tail.size();
  const int bar = room > around ? static_cast<int>(std::min<std::size_t>(bar_width, room - around)) : 0;
  if (bar >= narrowest_bar) {
    const auto filled =
        static_cast<int>(bar * std::clamp<std::int64_t>(done, 0, total) / std::max<std::int64_t>(total, 1));
    return head + std::string(filled, '#') + std::string(bar - filled, '.') + tail;
  }
  for (const std::string& text : {"frames " + count + " " + time_left, count + " " + time_left})
    if (text.size() <= room) return text;
  return count.substr(0, room);
}

void Progress::draw(std::int64_t done, double now) {
  // The oldest sample still inside the window, or the last one before it.
  while (samples_.size() > 1 && samples_[1].first <= now - rate_seconds) samples_.pop_front();
  const auto [then, done_then] = samples_.front();
  const double left =
      done > done_then ? (now - then) / static_cast<double>(done - done_then) * static_cast<double>(total_ - done) : 0;
  samples_.emplace_back(now, done);
  const int columns = columns_of(fileno(out_));
  std::string text = line(done, total_, left, columns);
  // Blank out what a longer earlier line left behind, as far as the
  // terminal is wide now: a narrowed one has cut that line at its edge.
  const std::size_t length = text.size();
  const std::size_t blank_to = std::min<std::size_t>(drawn_length_, std::max(columns, 1) - 1);
  if (text.size() < blank_to) text.append(blank_to - text.size(), ' ');
  drawn_length_ = length;
  // Announced first, so that a signal at any moment of the drawing clears it.
  atomic_file::interruption::bar_drawn(fileno(out_), text.size());
  std::fprintf(out_, "\r%s", text.c_str());
  std::fflush(out_);
  last_drawn_ = now;
  drawn_ = true;
}

void Progress::update(std::int64_t done) {
  done_ = done;
  if (!enabled_) return;
  const double now = clock_();
  if (now - started_ <= silent_seconds) return;
  if (drawn_ && now - last_drawn_ < redraw_seconds && done < total_) return;
  draw(done, now);
}

void Progress::finish() {
  if (!drawn_) return;
  draw(done_, clock_());
  std::fputc('\n', out_);
  std::fflush(out_);
  atomic_file::interruption::bar_drawn(-1, 0);
  drawn_ = false;
  enabled_ = false;
}

}  // namespace exporter
