// SPDX-License-Identifier: MIT
// The frames a format writes, run headless.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/formats/format.h"
#include "frontends/formats/loop_timing.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace formats {

// Runs frames `first` to `last` headless and hands each to `sink` under its
// own number. From frame 220 on the picture repeats every 2,048 frames, so
// frame N >= 2,268 shows what frame 220 + (N - 220) mod 2,048 shows: the run
// starts from the earliest frame that is the same as `first`, and a late
// frame costs no more than an early one.
template <typename Sink>
void run_frames(std::int64_t first, std::int64_t last, Sink sink) {
  const std::int64_t offset = repeat_offset(first);
  pc::run_headless(first - offset, last - offset,
                   [&](std::int64_t frame, const pc::Machine& machine) { sink(frame + offset, machine); });
}

// The frames of the request that an animation shows (FramePlan), each to
// `writer.add_frame(values, colours, delay_cs)`, then `writer.finish()`.
template <typename Writer>
void write_animation(const Request& request, Writer& writer) {
  FramePlan plan(request.first, request.last);
  std::vector<std::uint8_t> values(screen::pixels);
  request.progress->start(plan.size());
  run_frames(request.first, request.last, [&](std::int64_t frame, const pc::Machine& machine) {
    const std::int64_t index = plan.index_of(frame);
    if (index < 0) return;
    machine.screen_values(values.data());
    writer.add_frame(values.data(), machine.colour_table(), plan[index].delay_cs);
    request.progress->update(index + 1);
  });
  request.progress->finish();
  writer.finish();
}

// An animation of `Writer` (its constructor takes the path, the screen's
// size and the scale) of the request's frames.
template <typename Writer>
void write_animated(const Request& request) {
  Writer writer(request.output, screen::width, screen::height, request.scale);
  write_animation(request, writer);
}

// The screen after the request's first frame, by write(path, machine).
template <auto write>
void write_screen(const Request& request) {
  run_frames(request.first, request.first,
             [&](std::int64_t, const pc::Machine& machine) { write(request.output, machine); });
}

// Every frame of the request, each standing for one refresh, to
// `writer.add_frame(values, colours)`, then `writer.finish()`; the progress
// counts the frames the writer has coded.
template <typename Writer>
void write_every_frame(const Request& request, Writer& writer) {
  std::vector<std::uint8_t> values(screen::pixels);
  request.progress->start(request.last - request.first + 1);
  run_frames(request.first, request.last, [&](std::int64_t, const pc::Machine& machine) {
    machine.screen_values(values.data());
    writer.add_frame(values.data(), machine.colour_table());
    request.progress->update(writer.frames_coded());
  });
  writer.finish();
  request.progress->update(writer.frames_coded());
  request.progress->finish();
}

}  // namespace formats
