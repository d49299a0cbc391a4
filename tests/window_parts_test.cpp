// SPDX-License-Identifier: MIT
// The parts of the window that need no window system: where the picture
// stands, the kept scan-out, and the retrace timing on a real clock's terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "frontends/placement/placement.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/input_status.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "softpc/scan_out_cache.h"
#include "tests/support/keystrokes.h"

namespace {

TEST(PictureRect, WholeMultiplesCentredWithBars) {
  struct Case {
    int width, height;
    placement::PictureRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {700, 480, {30, 0, 640, 480}},
      {640, 600, {0, 60, 640, 480}},
      {1279, 959, {319, 239, 640, 480}},  // one pixel short of scale 2
      {1280, 960, {0, 0, 1280, 960}},
      {1300, 1000, {10, 20, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {2560, 1440, {320, 0, 1920, 1440}},  // a high-DPI output: sizes in pixels
      {3840, 2160, {640, 120, 2560, 1920}},
      // Smaller than the picture: its middle at scale 1, never less.
      {320, 480, {-160, 0, 640, 480}},
      {640, 240, {0, -120, 640, 480}},
      {190, 130, {-225, -175, 640, 480}},
      {638, 478, {-1, -1, 640, 480}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(placement::picture_rect(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

// A picture drawn by the cache, scaled into a target with room to spare.
struct Canvas {
  static constexpr std::uint32_t untouched = 0x12345678;
  int scale, pitch;
  std::vector<std::uint32_t> pixels;

  explicit Canvas(int s)
      : scale(s),
        pitch(screen::width * s + 13),
        pixels(static_cast<std::size_t>(pitch) * screen::height * s, untouched) {}
  pc::ScanOutTarget target() { return {pixels.data(), pitch, scale}; }

  // Every pixel of the picture's blocks against `expected`, and nothing written beside them.
  void expect_equals(const std::vector<std::uint32_t>& expected, const char* when) const {
    int wrong = 0;
    for (int y = 0; y < screen::height * scale; ++y) {
      for (int x = 0; x < pitch; ++x) {
        std::uint32_t want = x < screen::width * scale ? expected[(y / scale) * screen::width + x / scale] : untouched;
        wrong += pixels[static_cast<std::size_t>(y) * pitch + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0) << when << " at scale " << scale;
  }
};

std::vector<std::uint32_t> scan_out(const pc::Machine& machine) {
  std::vector<std::uint32_t> pixels(screen::pixels);
  machine.scan_out(pixels.data());
  return pixels;
}

TEST(ScanOutCache, KeepsUpWithTheAnimationFrameByFrame) {
  for (int scale : {1, 2, 3}) {
    pc::ScanOutCache cache;
    Canvas canvas(scale);
    pc::run_headless(0, 300, [&](std::int64_t frame, const pc::Machine& machine) {
      cache.draw(machine, canvas.target());
      if (frame % 37 == 0 || frame == 300)
        canvas.expect_equals(scan_out(machine), ("frame " + std::to_string(frame)).c_str());
    });
  }
}

// A web canvas takes the bytes R, G, B, A: as a little-endian word 0xAABBGGRR.
TEST(ScanOutCache, WritesRgbaBytesWhenAskedTo) {
  pc::ScanOutCache cache;
  std::vector<std::uint8_t> bytes(640 * 480 * 4);
  pc::run_headless(0, 40, [&](std::int64_t frame, const pc::Machine& machine) {
    cache.draw(machine, {reinterpret_cast<std::uint32_t*>(bytes.data()), 640, 1, true});
    if (frame % 20 != 0) return;
    std::vector<std::uint32_t> expected = scan_out(machine);
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      std::uint32_t argb = expected[i];
      const std::uint8_t* p = &bytes[4 * i];
      wrong += p[0] != (argb >> 16 & 0xFF) || p[1] != (argb >> 8 & 0xFF) || p[2] != (argb & 0xFF) || p[3] != 0xFF;
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  });
}

TEST(ScanOutCache, RedrawsEverythingWhenTheColoursChangeOrItIsToldTo) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.set_mode(0x12);
  for (int offset = 0; offset < screen::plane_bytes; offset += 7) machine.memory.planes[offset % 4][offset] = 0xA5;
  pc::ScanOutCache cache;
  Canvas canvas(1);
  cache.draw(machine, canvas.target());
  canvas.expect_equals(scan_out(machine), "after the mode switch");

  // A DAC entry in use changes: every pixel of that colour changes with it.
  machine.out8(0x3C8, 0x00);
  for (int component = 0; component < 3; ++component) machine.out8(0x3C9, 0x2A);
  cache.draw(machine, canvas.target());
  canvas.expect_equals(scan_out(machine), "after a DAC write");

  // The attribute controller blanks the picture.
  machine.in8(0x3DA);
  machine.out8(0x3C0, 0x00);
  cache.draw(machine, canvas.target());
  canvas.expect_equals(scan_out(machine), "blanked");

  // A fresh target after forget().
  Canvas fresh(1);
  cache.forget();
  cache.draw(machine, fresh.target());
  fresh.expect_equals(scan_out(machine), "after forget");
}

// What a screen shows when only the reported parts of the kept picture are
// sent to it, after random changes to the video memory by every way the
// software PC has: the program's stores through one, several or no planes,
// the machine's own 8- and 32-bit stores (in and beyond the screen, and
// missing the segment), the console's text and its scrolling, mode
// switches, DAC and attribute controller writes, the picture blanked.
TEST(ScanOutCache, ReportsEveryChangedPixel) {
  for (int scale : {1, 2, 3}) {
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    pc::AttachedMachine attached(machine);
    machine.set_mode(0x12);
    machine.address_video(screen::video_segment);
    pc::ScanOutCache cache;
    Canvas kept(scale), shown(scale);
    std::mt19937 random(20 + scale);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    auto offset = [&](unsigned limit) { return static_cast<std::uint16_t>(below(limit)); };
    std::vector<std::uint32_t> before = scan_out(machine);
    const int steps = scale == 1 ? 400 : 60;
    for (int step = 0; step < steps; ++step) {
      const int changes = 1 + static_cast<int>(below(6));
      for (int change = 0; change < changes; ++change) {
        switch (below(12)) {
          case 0:  // a run of program stores along a row, as the band edges are drawn
          case 1: {
            machine.out16(0x3C4, static_cast<std::uint16_t>(below(16) << 8 | 0x02));
            std::uint16_t at = offset(screen::plane_bytes - 16);
            for (int i = static_cast<int>(below(16)); i >= 0; --i) platform::store8(at++, byte());
            break;
          }
          case 2:
            machine.out16(0x3C4, static_cast<std::uint16_t>(below(16) << 8 | 0x02));
            platform::store32(offset(0x10000 - 4), static_cast<std::uint32_t>(random()));
            break;
          case 3:
            machine.store8(offset(0x10000), byte());
            break;
          case 4:
            machine.store32(offset(screen::plane_bytes), static_cast<std::uint32_t>(random()));
            break;
          case 5:  // stores that miss the segment change nothing
            machine.address_video(0xB800);
            platform::store8(offset(screen::plane_bytes), byte());
            machine.store8(offset(screen::plane_bytes), byte());
            machine.address_video(screen::video_segment);
            break;
          case 6: {
            std::string text(below(120), 'x');
            for (char& c : text) c = static_cast<char>(below(3) == 0 ? '\n' : 'A' + below(26));
            text += '$';
            machine.display_string(text.c_str());
            break;
          }
          case 7:
            machine.out8(0x3C8, byte());
            for (int component = 0; component < 3; ++component) machine.out8(0x3C9, byte() & 0x3F);
            break;
          case 8:  // a palette register, then the picture shown or blanked
            machine.in8(0x3DA);
            machine.out8(0x3C0, static_cast<std::uint8_t>(below(16)));
            machine.out8(0x3C0, byte() & 0x3F);
            machine.out8(0x3C0, below(4) == 0 ? 0x00 : 0x20);
            break;
          case 9:
            if (below(8) == 0) {
              machine.set_mode(below(4) == 0 ? 0x03 : 0x12);
              machine.address_video(screen::video_segment);
            }
            break;
          default:  // a single program store to one plane
            machine.out16(0x3C4, static_cast<std::uint16_t>(1u << below(4) << 8 | 0x02));
            platform::store8(offset(screen::plane_bytes), byte());
            break;
        }
      }
      const std::vector<pc::PictureArea>& parts = cache.draw(machine, kept.target());
      std::vector<std::uint32_t> now = scan_out(machine);
      std::vector<bool> covered(screen::pixels);
      for (const pc::PictureArea& part : parts) {
        ASSERT_TRUE(part.x >= 0 && part.y >= 0 && part.width > 0 && part.height > 0 &&
                    part.x + part.width <= screen::width && part.y + part.height <= screen::height)
            << part.x << "," << part.y << " " << part.width << "x" << part.height;
        for (int y = part.y; y < part.y + part.height; ++y)
          for (int x = part.x; x < part.x + part.width; ++x)
            covered[static_cast<std::size_t>(y) * screen::width + x] = true;
        for (int y = part.y * scale; y < (part.y + part.height) * scale; ++y)
          std::copy_n(&kept.pixels[static_cast<std::size_t>(y) * kept.pitch + part.x * scale], part.width * scale,
                      &shown.pixels[static_cast<std::size_t>(y) * shown.pitch + part.x * scale]);
      }
      int outside = 0;
      for (std::size_t i = 0; i < now.size(); ++i) outside += now[i] != before[i] && !covered[i];
      ASSERT_EQ(outside, 0) << "changed pixels outside the parts, step " << step << " at scale " << scale;
      if (step % 10 == 0 || step == steps - 1) {
        shown.expect_equals(now, ("step " + std::to_string(step)).c_str());
        if (HasFailure()) return;
      }
      before = std::move(now);
    }
  }
}

// The band animation's changes come in a few dozen parts a frame (never so
// many that they are sent as one around them all), together a small share
// of the picture.
TEST(ScanOutCache, SendsTheAnimationInFewSmallParts) {
  pc::ScanOutCache cache;
  Canvas canvas(1);
  std::size_t most = 0, largest_area = 0;
  pc::run_headless(0, 600, [&](std::int64_t frame, const pc::Machine& machine) {
    const std::vector<pc::PictureArea>& parts = cache.draw(machine, canvas.target());
    if (frame < 300) return;
    std::size_t area = 0;
    for (const pc::PictureArea& part : parts) area += static_cast<std::size_t>(part.width) * part.height;
    most = std::max(most, parts.size());
    largest_area = std::max(largest_area, area);
  });
  EXPECT_LE(most, 48u);
  EXPECT_LE(largest_area, screen::pixels / 4);
}

// A virtual clock whose sleeps end `lateness` ns late, as a host's do. A run
// that stops seeing retraces would sleep for ever: after `sleep_budget`
// sleeps it is ended with status -1.
class HostLikeClock final : public pc::Clock {
 public:
  explicit HostLikeClock(std::int64_t lateness) : lateness_(lateness) {}
  std::int64_t now() override { return time_; }
  void wait_until(std::int64_t deadline) override {
    if (++sleeps_ > sleep_budget) throw pc::ProcessExit{-1};
    if (deadline > time_) time_ = deadline + lateness_;
  }
  static constexpr int sleep_budget = 100'000;

 private:
  std::int64_t lateness_;
  std::int64_t time_ = 0;
  int sleeps_ = 0;
};

constexpr std::int64_t late_wake_up = 100'000;  // the retrace lasts about 64 us

TEST(RetraceOnAHostClock, ALateWakeUpStillSeesTheRetrace) {
  HostLikeClock clock(late_wake_up);
  pc::InputStatus status(clock);
  EXPECT_EQ(status.read() & 0x08, 0);
  EXPECT_EQ(status.read() & 0x08, 0x08);  // slept to the retrace and woke after its end
  EXPECT_TRUE(status.retrace_started);
  EXPECT_EQ(status.last_retrace_frame(), 0);
}

TEST(RetraceOnAHostClock, APollAfterTheRetraceEndedReturnsAtOnce) {
  pc::VirtualClock clock;
  pc::InputStatus status(clock);
  status.read();
  ASSERT_EQ(status.read() & 0x08, 0x08);
  // The caller is held up past the end of the retrace (drawing the picture).
  clock.wait_until(clock.now() + 2'000'000);
  std::int64_t before = clock.now();
  EXPECT_EQ(status.read() & 0x08, 0);
  EXPECT_EQ(clock.now(), before);
}

// The frame loop draws one frame per retrace however late the sleeps end and
// however long the display hook takes.
TEST(RetraceOnAHostClock, TheFrameLoopKeepsOneFramePerRetrace) {
  struct Run {
    const char* name;
    bool late_clock;
    std::int64_t hook_ns;
  };
  for (const Run& run :
       {Run{"late wake-ups", true, 0}, Run{"slow hook", false, 3'000'000}, Run{"both", true, 5'000'000}}) {
    HostLikeClock clock(run.late_clock ? late_wake_up : 0);
    pc::Machine machine(clock);
    int retraces = 0;
    std::vector<std::int64_t> frames;
    machine.on_retrace = [&](pc::Machine& m) {
      frames.push_back(m.status.last_retrace_frame());
      if (run.hook_ns) clock.wait_until(clock.now() + run.hook_ns);
      if (++retraces == 20) m.keyboard.push(keystrokes::enter);
    };
    EXPECT_EQ(pc::run_program(machine), 0) << run.name;
    EXPECT_EQ(advert::phase_a, 20 * 7) << run.name;
    ASSERT_EQ(frames.size(), 20u) << run.name;
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1) << run.name;
  }
}

}  // namespace
