#include "tests/harness/com_frames.h"

#include <algorithm>

#include "platform/vga_regs.h"

namespace com {

namespace {
constexpr pc::Keystroke enter_key{0x1C, 0x0D};
}

// The same schedule as the hosted run: the key is typed during the retrace
// before the last frame, and the last frame is seen as graphics mode ends.
ComFrames::ComFrames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame,
                     exporter::FrameSink sink, bool count_instructions)
    : runner_(machine_, image, count_instructions),
      sink_(std::move(sink)),
      first_frame_(first_frame),
      last_frame_(last_frame) {
  const std::int64_t key_retrace = std::max<std::int64_t>(last_frame, 1);
  machine_.on_retrace = [this, key_retrace](pc::Machine& m) {
    ++retraces_;
    std::int64_t shown = retraces_ - 1;
    if (shown >= first_frame_ && shown <= last_frame_) show(shown);
    if (retraces_ == key_retrace) m.keyboard.push(enter_key);
  };
  machine_.before_mode_set = [this](pc::Machine&, std::uint8_t new_mode) {
    if (new_mode == vga::mode_text_80x25 && last_frame_ >= 1 && last_frame_ >= first_frame_) show(last_frame_);
  };
}

void ComFrames::show(std::int64_t frame) {
  sink_(frame, machine_);
  shown_ = true;
  runner_.pause();
}

bool ComFrames::step() {
  shown_ = false;
  while (!shown_ && !runner_.ended()) runner_.run();
  return shown_;
}

Outcome ComFrames::finish() {
  while (!runner_.ended()) runner_.run();
  return runner_.run();
}

Outcome run_frames(std::span<const std::uint8_t> image, std::int64_t first_frame, std::int64_t last_frame,
                   const exporter::FrameSink& sink) {
  ComFrames frames(image, first_frame, last_frame, sink);
  return frames.finish();
}

}  // namespace com
