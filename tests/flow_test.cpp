// SPDX-License-Identifier: MIT
#include "flow/flow.h"

#include <gtest/gtest.h>

#include <vector>

#include "softpc/clock.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/keystrokes.h"
#include "tests/support/reference.h"

namespace {

using keystrokes::enter;
using keystrokes::letter_a;
// Scan code first, then character: the character is 0, so only the scan code identifies the key.
constexpr pc::Keystroke f11{0x85, 0x00};
constexpr pc::Keystroke f12{0x86, 0x00};

// Runs the program, typing `typed_at_retrace[k]` at the k-th retrace, and
// records the phases seen at each retrace.
struct ProgramRun {
  pc::VirtualClock clock;
  pc::Machine machine{clock};
  std::vector<std::pair<std::uint16_t, std::uint16_t>> phases_at_retrace;
  // A size never equals -1, so no Enter is typed unless a test sets this.
  std::int64_t end_key_retrace = -1;
  int status = -1;

  // Replaces whatever retrace hook was installed, so a test with its own hook has to call
  // pc::run_program itself.
  void go() {
    machine.on_retrace = [&](pc::Machine& m) {
      // Recorded before the comparison below, so retraces count from 1: with end_key_retrace at
      // 10, Enter arrives during the tenth retrace and the tenth frame is the last.
      phases_at_retrace.emplace_back(advert::phase_a, advert::phase_b);
      if (static_cast<std::int64_t>(phases_at_retrace.size()) == end_key_retrace) m.keyboard.push(enter);
    };
    status = pc::run_program(machine);
  }
  // Right only while the 16-bit phase has not wrapped: 9362 frames give 65534, and the next frame
  // passes 65535.
  std::int64_t frames_drawn() const { return advert::phase_a / 7; }
};

TEST(FrameLoop, KeyWaitingAtStartDrawsExactlyOneFrame) {
  ProgramRun run;
  run.machine.keyboard.push(letter_a);
  run.go();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(advert::phase_a, 7);
  EXPECT_EQ(advert::phase_b, 27);
  ASSERT_EQ(run.phases_at_retrace.size(), 1u);
  // The hook sees the phases before the frame's step, so 0 and 10 here become 7 and 27 by the end.
  EXPECT_EQ(run.phases_at_retrace[0], (std::pair<std::uint16_t, std::uint16_t>(0, 10)));
  EXPECT_EQ(run.machine.mode, 0x03);
}

TEST(FrameLoop, OnlyOneOfSeveralWaitingKeysIsConsumed) {
  ProgramRun run;
  for (int i = 0; i < 5; ++i) run.machine.keyboard.push(letter_a);
  run.go();
  EXPECT_EQ(run.machine.keyboard.size(), 4);
}

TEST(FrameLoop, KeysTheStatusCallLeavesOutDoNotEndIt) {
  ProgramRun run;
  run.machine.keyboard.push(f11);
  run.machine.keyboard.push(f12);
  run.end_key_retrace = 10;
  run.go();
  EXPECT_EQ(run.frames_drawn(), 10);
  // F11 and F12 were dropped on the way to the Enter, which was itself consumed.
  EXPECT_EQ(run.machine.keyboard.size(), 0);
}

TEST(FrameLoop, OneStepPerRetrace) {
  ProgramRun run;
  run.end_key_retrace = 500;
  run.go();
  ASSERT_EQ(run.phases_at_retrace.size(), 500u);
  for (std::size_t k = 0; k < run.phases_at_retrace.size(); ++k) {
    // k counts from 0, so the last pass, k = 499, expects 3493 here and 8493 for phase B.
    ASSERT_EQ(run.phases_at_retrace[k].first, static_cast<std::uint16_t>(7 * k)) << "retrace " << k;
    ASSERT_EQ(run.phases_at_retrace[k].second, static_cast<std::uint16_t>(10 + 17 * k)) << "retrace " << k;
  }
  // The virtual clock stood at 500 frame periods of 1001/60000 s.
  std::int64_t period_ns = 1001LL * 1'000'000'000 / 60000;
  // The division drops a third of a nanosecond per period, about 167 ns over 500 frames, far
  // inside the tolerance of one period.
  EXPECT_NEAR(static_cast<double>(run.clock.now()), 500.0 * static_cast<double>(period_ns),
              static_cast<double>(period_ns));
}

TEST(FrameLoop, PhasesWrapWithoutVisibleEffect) {
  // 65536 / 7 frames wraps phase A; the picture then is still the steady shape.
  ProgramRun run;
  run.end_key_retrace = 9400;
  bool checked = false;
  run.machine.on_retrace = [&](pc::Machine& m) {
    run.phases_at_retrace.emplace_back(advert::phase_a, advert::phase_b);
    if (run.phases_at_retrace.size() == 9400u) {
      // The 9400th retrace comes before its own frame is drawn. Phase A is then 7 x 9399 = 65793,
      // less 65536, which is 257.
      std::int64_t n = 9399;  // frames drawn so far
      std::vector<std::uint8_t> want =
          reference::steady_plane(reference::frame_phase_a(n), reference::frame_phase_b(n));
      EXPECT_TRUE(std::equal(want.begin(), want.end(), m.memory.planes[3]));
      EXPECT_LT(advert::phase_a, 7 * 9399);  // it did wrap
      checked = true;
      m.keyboard.push(enter);
    }
  };
  pc::run_program(run.machine);
  // Without this the test would pass even if the run ended before the retrace that compares the
  // picture.
  EXPECT_TRUE(checked);
}

TEST(FrameLoop, CtrlCBeforeTheMessageEndsAtTheDisplayCall) {
  for (pc::Keystroke brk : {keystrokes::ctrl_c, keystrokes::ctrl_break}) {
    ProgramRun run;
    run.machine.keyboard.push(brk);
    run.go();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.phases_at_retrace.empty());
    EXPECT_EQ(run.machine.mode, 0x12) << "the display stays in graphics mode";
    EXPECT_EQ(run.machine.keyboard.size(), 0);
    EXPECT_EQ(advert::phase_a, 0);
  }
}

TEST(FrameLoop, ProgramIsLoadedAfreshForEachRun) {
  for (int i = 0; i < 2; ++i) {
    ProgramRun run;
    run.machine.keyboard.push(letter_a);
    run.go();
    // The phases are globals that the first run leaves at 7, so the second would start there if
    // loading did not reset them.
    ASSERT_EQ(run.phases_at_retrace.at(0).first, 0);
  }
}

TEST(FrameLoop, StartUpLeavesPlane3SelectedAndThePaletteSet) {
  ProgramRun run;
  run.machine.keyboard.push(letter_a);
  run.machine.before_mode_set = [](pc::Machine& m, std::uint8_t mode) {
    // The hook also runs for the switch into graphics mode. The checks wait for the switch back to
    // text, while the program's registers still stand.
    if (mode != 0x03) return;
    EXPECT_EQ(m.sequencer.map_mask(), 0x08);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.attribute.registers[i], i);
    EXPECT_TRUE(m.attribute.picture_enabled());
    // Entry 8 is the colour of a pixel set in plane 3 alone, since the palette registers map each
    // index to itself.
    EXPECT_EQ(m.dac.entries[8].red, 40);
  };
  run.go();
}

}  // namespace
