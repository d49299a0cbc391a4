// SPDX-License-Identifier: MIT
// ADVERT.COM run instruction by instruction on the software PC against the
// hosted program on another: the same planes, palette and message at every
// frame, and the same endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display_combination.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/harness/com_frames.h"
#include "tests/harness/com_runner.h"
#include "tests/support/keystrokes.h"

namespace {

// Frames are counted from 0, so a full comparison covers 2301 screens, and both programs must be
// given this same last frame.
constexpr std::int64_t last_compared_frame = 2300;
// 5760 / 3 = 1920 edge-and-row pairs, which is 4 for each of the 480 rows of the 640x480 mode.
constexpr std::uint64_t max_stores_per_frame = 5760;  // three bytes per edge and row
using keystrokes::ctrl_break;
using keystrokes::ctrl_c;
using keystrokes::letter_a;

// The file is read on the first call only; later calls hand out the same vector, so the tests must
// not change it.
const std::vector<std::uint8_t>& advert_com() {
  static const std::vector<std::uint8_t> image = com::read_program_file(ADVERT_COM_PATH);
  return image;
}

// Everything of a machine that the picture or the program's output depends on.
struct ScreenState {
  // This order is what lets difference() turn a position in the vector back into a plane number by
  // division.
  std::vector<std::uint8_t> planes;  // all four, whole, plane 0 first
  pc::AttributeController attribute;
  pc::Dac dac;
  pc::Sequencer sequencer;
  std::uint8_t mode = 0;
  int console_row = 0, console_column = 0;

  // Everything is copied by value, so a state stays as it was while the machine runs on.
  static ScreenState of(const pc::Machine& m) {
    ScreenState s;
    // The plane set is read as one run of bytes. Its size is fixed by the type, so any two states
    // made here have equally long vectors, and difference() depends on that.
    s.planes.assign(&m.memory.planes[0][0], &m.memory.planes[0][0] + sizeof(pc::PlaneSet));
    s.attribute = m.attribute;
    s.dac = m.dac;
    s.sequencer = m.sequencer;
    s.mode = m.mode;
    s.console_row = m.console.row;
    s.console_column = m.console.column;
    return s;
  }
};

// The first difference, or nothing when the two are equal byte for byte.
std::optional<std::string> difference(const ScreenState& dos, const ScreenState& hosted) {
  std::ostringstream out;
  // This form of std::mismatch takes no end for the second range: the hosted planes must be at
  // least as long as the DOS ones.
  auto mismatch = std::mismatch(dos.planes.begin(), dos.planes.end(), hosted.planes.begin());
  if (mismatch.first != dos.planes.end()) {
    // With rows of 80 bytes, a position of 2 * plane_size + 165 leaves the offset 165, and is
    // reported as plane 2, row 2, byte 5.
    std::size_t at = static_cast<std::size_t>(mismatch.first - dos.planes.begin());
    std::size_t offset = at % pc::plane_size;
    // int{} makes the stream print numbers; a std::uint8_t would come out as a character.
    out << "plane " << at / pc::plane_size << " row " << offset / screen::plane_row_bytes << " byte "
        << offset % screen::plane_row_bytes << ": DOS " << int{*mismatch.first} << ", hosted " << int{*mismatch.second};
    return out.str();
  }
  for (int i = 0; i < vga::attr_register_count; ++i)
    if (dos.attribute.registers[i] != hosted.attribute.registers[i]) {
      out << "attribute register " << i << ": DOS " << int{dos.attribute.registers[i]} << ", hosted "
          << int{hosted.attribute.registers[i]};
      return out.str();
    }
  // The attribute controller takes index and data through one port, and the flip-flop tells which
  // comes next. Two machines with equal registers could still treat the next write differently, so
  // this state counts too.
  if (dos.attribute.index != hosted.attribute.index || dos.attribute.expects_data != hosted.attribute.expects_data)
    return "attribute controller index or flip-flop";
  for (int i = 0; i < vga::dac_entries; ++i) {
    const pc::Rgb6& d = dos.dac.entries[i];
    const pc::Rgb6& h = hosted.dac.entries[i];
    if (d.red != h.red || d.green != h.green || d.blue != h.blue) {
      out << "DAC entry " << i;
      return out.str();
    }
  }
  if (std::memcmp(dos.sequencer.registers, hosted.sequencer.registers, sizeof dos.sequencer.registers) != 0)
    return "sequencer registers";
  if (dos.mode != hosted.mode) return "video mode";
  if (dos.console_row != hosted.console_row || dos.console_column != hosted.console_column) return "console position";
  return std::nullopt;
}

// A whole run of either program with a given start, its last screen in
// graphics mode and what it wrote to a redirected standard output.
struct EndedRun {
  // Stays empty until the program switches to text mode, so tests check it before they dereference
  // it.
  std::optional<ScreenState> last_graphics_screen;
  std::vector<std::int64_t> retraces_seen;
  std::string written;
  // Must stand before the machine: members are initialised in the order of declaration, and the
  // machine's initialiser uses the clock.
  pc::VirtualClock clock;
  pc::Machine machine{clock};

  // The hooks below capture `this`, so a run has to stay where it was built; a copy would still
  // record into the first object.
  explicit EndedRun(std::optional<pc::Keystroke> typed_first, bool redirect = false) {
    if (typed_first) machine.keyboard.push(*typed_first);
    machine.on_retrace = [this](pc::Machine& m) { retraces_seen.push_back(m.status.last_retrace_frame()); };
    // The picture is taken before the switch, while the graphics mode's planes and palette are
    // still in place. Should a program switch to text more than once, the last picture stays.
    machine.before_mode_set = [this](pc::Machine& m, std::uint8_t new_mode) {
      if (new_mode == vga::mode_text_80x25) last_graphics_screen = ScreenState::of(m);
    };
    // Without the hook `written` stays empty, whatever the program prints.
    if (redirect)
      machine.redirected_stdout = [this](const char* bytes, std::size_t count) { written.append(bytes, count); };
  }
};

TEST(AdvertCom, EveryFrameEqualsTheHostedProgramsFrame) {
  std::optional<ScreenState> dos_screen;
  std::int64_t dos_frame = -1;
  // The callback writes into the two locals above, which are declared first so that they outlive
  // the ComFrames object. Each step() leaves one frame there for the comparison below.
  com::ComFrames dos(advert_com(), 0, last_compared_frame, [&](std::int64_t n, const pc::Machine& m) {
    dos_frame = n;
    dos_screen = ScreenState::of(m);
  });

  std::int64_t compared = 0;
  // The hosted program leads: at each of its frames the callback steps the DOS program once, so
  // the two stay in step and only one pair of screens is held at a time.
  pc::run_headless(0, last_compared_frame, [&](std::int64_t n, const pc::Machine& hosted) {
    // A failed ASSERT in the lambda leaves only the lambda, and the hosted run goes on calling it.
    // This check makes the remaining frames pass by without a flood of further failures.
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(dos.step()) << "ADVERT.COM ended before frame " << n;
    // Shows that step() delivered a new frame; otherwise an older screen could be compared with
    // this one.
    ASSERT_EQ(dos_frame, n);
    std::optional<std::string> diff = difference(*dos_screen, ScreenState::of(hosted));
    // The message after << is evaluated only on failure, so *diff is read only when there is a
    // difference.
    ASSERT_FALSE(diff) << "frame " << n << ": " << *diff;
    ++compared;
  });
  // Frames 0 to 2300 are 2301 comparisons. The count also fails if the hosted run ended early or
  // never called the lambda.
  EXPECT_EQ(compared, last_compared_frame + 1);
  EXPECT_FALSE(dos.step());

  com::Outcome outcome = dos.finish();
  EXPECT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(dos.machine().mode, vga::mode_text_80x25);
  // One less than the screens compared: frame 0 is the screen before the first retrace, so it
  // begins no frame.
  EXPECT_EQ(dos.runner().frames_begun(), static_cast<std::uint64_t>(last_compared_frame));
  EXPECT_EQ(dos.runner().video_reads(), 0u) << "video memory is never read";
  for (const com::FrameCost& cost : dos.runner().frame_costs()) ASSERT_LE(cost.stores, max_stores_per_frame);
}

TEST(AdvertCom, WritesTheHostedProgramsMessageToRedirectedOutput) {
  // The waiting key ends each run after one frame.
  EndedRun dos(letter_a, true), hosted(letter_a, true);
  com::ComRunner runner(dos.machine, advert_com());
  com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  pc::run_program(hosted.machine);
  // Two empty strings would be equal as well, so the comparison below means something only after
  // this.
  EXPECT_FALSE(hosted.written.empty());
  EXPECT_EQ(dos.written, hosted.written);
  ASSERT_TRUE(dos.last_graphics_screen && hosted.last_graphics_screen);
  std::optional<std::string> diff = difference(*dos.last_graphics_screen, *hosted.last_graphics_screen);
  EXPECT_FALSE(diff) << *diff;
}

TEST(AdvertCom, KeyWaitingAtStartDrawsExactlyOneFrame) {
  EndedRun dos(letter_a);
  com::ComRunner runner(dos.machine, advert_com());
  com::Outcome outcome = runner.run();
  EXPECT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(runner.frames_begun(), 1u);
  EXPECT_EQ(dos.retraces_seen.size(), 1u);
  EXPECT_EQ(dos.machine.keyboard.size(), 0) << "the key is consumed";
  EXPECT_EQ(dos.machine.mode, vga::mode_text_80x25);

  // The one frame is the hosted program's first, drawn with phases 0 and 10.
  std::optional<ScreenState> first_frame;
  // Frame 0 is the screen before anything is drawn, so the range 1 to 1 delivers just the first
  // drawn frame.
  pc::run_headless(1, 1, [&](std::int64_t, const pc::Machine& m) { first_frame = ScreenState::of(m); });
  ASSERT_TRUE(dos.last_graphics_screen && first_frame);
  std::optional<std::string> diff = difference(*dos.last_graphics_screen, *first_frame);
  EXPECT_FALSE(diff) << *diff;
}

// `runs` picks which half of the test applies: one frame and status 0, or a refusal with status 1.
struct MachineCase {
  const char* name;
  com::Processor processor;
  std::optional<std::uint8_t> display_code;  // none: a BIOS without the call
  bool runs;
};

class AdvertComMachines : public ::testing::TestWithParam<MachineCase> {};

// A key waits at the start, so that a run draws one frame and ends.
TEST_P(AdvertComMachines, RunOnlyOnAn80386WithAVga) {
  const MachineCase& c = GetParam();
  EndedRun dos(letter_a, true);
  dos.machine.display_code = c.display_code;
  int mode_switches = 0;
  // Counted in the hook after the switch, since EndedRun already uses the one before it. A normal
  // run makes two switches, into graphics and back to text.
  dos.machine.after_mode_set = [&](pc::Machine&) { ++mode_switches; };
  com::ComRunner runner(dos.machine, advert_com());
  // Has to come before run(), as the program tests its processor at the start.
  runner.emulate_flags_of(c.processor);
  com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;

  if (c.runs) {
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(runner.frames_begun(), 1u);
    EXPECT_EQ(mode_switches, 2);
    return;
  }
  // A refusal must come before any lasting effect: no mode switch, no store to video memory and no
  // key taken.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(dos.written, "ADVERT needs an 80386 and a VGA.\r\n");
  EXPECT_EQ(mode_switches, 0);
  EXPECT_EQ(runner.video_stores(), 0u);
  EXPECT_EQ(runner.frames_begun(), 0u);
  EXPECT_EQ(dos.machine.keyboard.size(), 1) << "the typed key stays for what runs next";
  pc::VirtualClock clock;
  // A machine on which nothing ran is the measure. The refusal went to the redirected output, so
  // even the console position must be equal.
  pc::Machine untouched(clock);
  std::optional<std::string> diff = difference(ScreenState::of(dos.machine), ScreenState::of(untouched));
  EXPECT_FALSE(diff) << "the screen is left as it was: " << *diff;
}

// An MCGA's BIOS has the display combination call but is no VGA; an EGA's
// has no such call.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvertComMachines,
    ::testing::Values(MachineCase{"I386Vga", com::Processor::i386, vga::display_vga_colour, true},
                      MachineCase{"I386VgaMonochrome", com::Processor::i386, vga::display_vga_mono, true},
                      MachineCase{"I386Mcga", com::Processor::i386, vga::display_mcga_colour, false},
                      MachineCase{"I386Ega", com::Processor::i386, std::nullopt, false},
                      MachineCase{"I286Vga", com::Processor::i286, vga::display_vga_colour, false},
                      MachineCase{"I8086Vga", com::Processor::i8086, vga::display_vga_colour, false}),
    [](const ::testing::TestParamInfo<MachineCase>& test) { return test.param.name; });

TEST(AdvertCom, BreakWaitingBeforeTheMessageEndsItAtTheDisplayStringCall) {
  for (pc::Keystroke brk : {ctrl_c, ctrl_break}) {
    SCOPED_TRACE(brk == ctrl_c ? "Ctrl-C" : "Ctrl-Break");
    EndedRun dos(brk), hosted(brk);
    // Built before the hook below is set, because that hook calls its pause().
    com::ComRunner runner(dos.machine, advert_com());
    // A frame begun is one too many: the run stops there.
    dos.machine.on_retrace = [&](pc::Machine& m) {
      // This hook replaces the one EndedRun installed, so it has to record the retrace itself.
      dos.retraces_seen.push_back(m.status.last_retrace_frame());
      runner.pause();
    };
    com::Outcome outcome = runner.run();
    EXPECT_EQ(outcome.ending, com::Ending::break_taken) << outcome.fault;
    EXPECT_EQ(runner.frames_begun(), 0u);
    EXPECT_TRUE(dos.retraces_seen.empty());
    EXPECT_EQ(dos.machine.mode, vga::mode_640x480x16) << "the display stays in graphics mode";
    EXPECT_EQ(dos.machine.keyboard.size(), 0) << "the break is consumed";
    EXPECT_EQ(runner.video_stores(), 0u);
    // Text printed by the display-string call is not among the runner's video stores, so a count
    // of zero does not rule it out; the planes themselves have to be looked at.
    for (int plane = 0; plane < screen::plane_count; ++plane)
      EXPECT_TRUE(std::all_of(dos.machine.memory.planes[plane], dos.machine.memory.planes[plane] + pc::plane_size,
                              [](std::uint8_t b) { return b == 0; }))
          << "nothing printed or drawn in plane " << plane;

    // The hosted program runs here, and the comparison of screens below needs it to have ended.
    EXPECT_EQ(pc::run_program(hosted.machine), outcome.status);
    std::optional<std::string> diff = difference(ScreenState::of(dos.machine), ScreenState::of(hosted.machine));
    EXPECT_FALSE(diff) << *diff;
  }
}

}  // namespace
