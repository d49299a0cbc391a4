// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/vga_regs.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/input_status.h"
#include "tests/support/keystrokes.h"

namespace {

using keystrokes::ctrl_c;
using keystrokes::letter_a;

// A frame's picture: the four planes as they stand.
using Planes = std::vector<std::uint8_t>;
// Copies the planes out, because the machine's memory changes as later frames are drawn and the
// pictures are compared after the runs.
Planes planes_of(const pc::Machine& machine) {
  Planes planes(screen::plane_count * pc::plane_size);
  std::memcpy(planes.data(), machine.memory.planes, planes.size());
  return planes;
}

TEST(SteppedRun, HandsOverTheSameFramesAsTheBlockingRun) {
  constexpr std::int64_t last = 300;
  std::map<std::int64_t, Planes> blocking;
  pc::run_headless(0, last, [&](std::int64_t n, const pc::Machine& m) { blocking[n] = planes_of(m); });

  pc::VirtualClock clock;
  std::map<std::int64_t, Planes> stepped;
  pc::SteppedRun run(clock, pc::FrameRange{}, [&](std::int64_t n, const pc::Machine& m) {
    // The range is left at its default rather than ended at last, so the callback drops later
    // frames. The loop below stops once 301 pictures, frames 0 to 300, are held.
    if (n <= last) stepped[n] = planes_of(m);
  });
  ASSERT_TRUE(run.start_up());
  while (stepped.size() <= static_cast<std::size_t>(last)) ASSERT_TRUE(run.run_frame());
  ASSERT_EQ(stepped.size(), blocking.size());
  // Indexing the map makes an empty picture for a missing frame, which then fails under its
  // number. It can add entries, so the sizes are compared first.
  for (const auto& [n, planes] : blocking) EXPECT_TRUE(stepped[n] == planes) << "frame " << n;
}

// The retrace of display frame k begins at retrace_start_time(k) and shows
// frame k: running to that time has shown it, and no later one.
TEST(SteppedRun, RunsUntilTheRetracesBeforeAGivenTime) {
  pc::VirtualClock clock;
  std::int64_t shown = -1;
  pc::SteppedRun run(clock, pc::FrameRange{}, [&](std::int64_t n, const pc::Machine&) { shown = n; });
  ASSERT_TRUE(run.start_up());
  ASSERT_TRUE(run.run_until(pc::retrace_start_time(0) - 1));
  EXPECT_EQ(shown, -1);
  // The steps from 2 to 59 and from 60 to 1000 pass many retraces in one call; shown holds the
  // last frame handed over.
  for (std::int64_t k : {0, 1, 2, 59, 60, 1000}) {
    ASSERT_TRUE(run.run_until(pc::retrace_start_time(k)));
    EXPECT_EQ(shown, k);
    ASSERT_TRUE(run.run_until(pc::retrace_start_time(k + 1) - 1));
    EXPECT_EQ(shown, k) << "no frame before its retrace";
  }
  // 60000/1001 frames a second, each of 525 lines whose last two are the
  // retrace: by time t, the retraces of frames 0 to floor(t * 60000/1001 - 523/525).
  constexpr std::int64_t second = 1'000'000'000;
  ASSERT_TRUE(run.run_until(101 * second));
  // The formula over the common denominator 1001 * 525, in integers so that nothing is rounded
  // before the division: 3180976477 / 525525 gives 6052, where an even 60 frames a second would
  // give 6059.
  EXPECT_EQ(shown, (std::int64_t{101} * 60000 * 525 - 523 * 1001) / (1001 * 525));
}

TEST(SteppedRun, AKeyEndsItAfterTheNextFrameInTextMode) {
  pc::VirtualClock clock;
  std::int64_t shown = -1;
  pc::SteppedRun run(clock, pc::FrameRange{}, [&](std::int64_t n, const pc::Machine&) { shown = n; });
  ASSERT_TRUE(run.start_up());
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(run.run_frame());
  run.machine().keyboard.push(letter_a);
  // A second keystroke shows whether ending the run takes one or empties the queue.
  run.machine().keyboard.push(letter_a);
  // Ten calls have shown frames 0 to 9; this one still shows frame 10 before it returns false.
  EXPECT_FALSE(run.run_frame());
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(shown, 10);
  EXPECT_EQ(run.machine().mode, vga::mode_text_80x25);
  EXPECT_EQ(run.machine().keyboard.size(), 1) << "one keystroke is consumed";
  EXPECT_FALSE(run.run_frame());
  EXPECT_FALSE(run.run_until(pc::retrace_start_time(100)));
  EXPECT_EQ(shown, 10);
}

TEST(SteppedRun, ABreakBeforeTheMessageEndsItInTheStartUp) {
  pc::VirtualClock clock;
  pc::SteppedRun run(clock, pc::FrameRange{}, [](std::int64_t, const pc::Machine&) {});
  run.machine().keyboard.push(ctrl_c);
  EXPECT_FALSE(run.start_up());
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.machine().mode, vga::mode_640x480x16) << "left in graphics mode, as on DOS";
  EXPECT_FALSE(run.run_frame());
}

// A run begun after another starts from the program's stored data again.
TEST(SteppedRun, ANewRunStartsAfresh) {
  Planes first_run;
  {
    pc::VirtualClock clock;
    pc::SteppedRun run(clock, pc::FrameRange{}, [&](std::int64_t n, const pc::Machine& m) {
      if (n == 5) first_run = planes_of(m);
    });
    ASSERT_TRUE(run.start_up());
    // Takes the first run well past frame 5, so that data it changed could show in the second
    // run's picture.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(run.run_frame());
    run.machine().keyboard.push(letter_a);
    EXPECT_FALSE(run.run_frame());
  }
  pc::VirtualClock clock;
  Planes second_run;
  pc::SteppedRun run(clock, pc::FrameRange{}, [&](std::int64_t n, const pc::Machine& m) {
    if (n == 5) second_run = planes_of(m);
  });
  ASSERT_TRUE(run.start_up());
  ASSERT_TRUE(run.run_until(pc::retrace_start_time(5)));
  // Two empty pictures would compare equal, so frame 5 must have been captured.
  ASSERT_FALSE(first_run.empty());
  EXPECT_TRUE(first_run == second_run);
}

}  // namespace
