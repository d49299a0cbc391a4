// SPDX-License-Identifier: MIT
// The emulator harness on small hand-written .COM programs.
#include "tests/harness/com_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/machine.h"
#include "tests/harness/com_frames.h"
#include "tests/support/keystrokes.h"

namespace {

// 2Dh is the scan code of the X key. Its character also serves as a return code below.
constexpr pc::Keystroke letter_x{0x2D, 'x'};
using keystrokes::ctrl_c;
// frame_loop.S stores the frame count into this many bytes a frame, in a
// frame of 9 + 3 per store instructions.
constexpr std::uint64_t fixture_stores = 5;
// 9 + 3 * 5 = 24 instructions. A change to the loop in frame_loop.S has to be repeated here.
constexpr std::uint64_t fixture_frame_instructions = 9 + 3 * fixture_stores;

std::vector<std::uint8_t> fixture(const std::string& name) {
  return com::read_program_file(std::string(FIXTURE_DIR) + "/" + name + ".com");
}

// The clock comes first because the machine is initialised with it.
struct SoftPc {
  pc::VirtualClock clock;
  pc::Machine machine{clock};
};

// `status` is the code the program hands back; a return through the PSP and a fault both give 0.
struct EndingCase {
  const char* name;
  const char* program;
  bool key_at_start;
  com::Ending ending;
  int status;
};

class Endings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Endings, EndAsDosWould) {
  const EndingCase& c = GetParam();
  SoftPc run;
  // frame_loop runs until a key is typed and returns that key's character, so its row needs a key;
  // 'x' comes back as the status.
  if (c.key_at_start) run.machine.keyboard.push(letter_x);
  com::ComRunner runner(run.machine, fixture(c.program));
  com::Outcome outcome = runner.run();
  EXPECT_EQ(outcome.ending, c.ending) << outcome.fault;
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_TRUE(runner.ended());
  // Once ended, it stays ended.
  EXPECT_EQ(runner.run().ending, c.ending);
}

// Each row reaches its ending by another road. "return" executes a plain RET, which pops the zero
// word DOS leaves on the stack and so arrives at the INT 20h at offset 0 of the PSP.
INSTANTIATE_TEST_SUITE_P(
    Table, Endings,
    ::testing::Values(EndingCase{"ReturnReachesThePspInt20h", "return", false, com::Ending::program_end, 0},
                      EndingCase{"RegistersStartAsDosSetsThem", "registers", false, com::Ending::terminate_call, 1},
                      EndingCase{"HaltGoesOn", "halt", false, com::Ending::terminate_call, 5},
                      EndingCase{"TerminateCallGivesItsReturnCode", "frame_loop", true, com::Ending::terminate_call,
                                 'x'},
                      EndingCase{"MissingServiceIsAFault", "bad_interrupt", false, com::Ending::fault, 0}),
    [](const ::testing::TestParamInfo<EndingCase>& test) { return test.param.name; });

struct FlagsCase {
  const char* name;
  com::Processor processor;
  // 07h reads as 0 after clearing and 7 after setting: bits 12 to 14 can be changed, bit 15 stays
  // 0. 00h means that none can be set, FFh that none can be cleared.
  int bits_12_to_15;  // upper nibble: after clearing them; lower: after setting them
};

class EmulatedFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(EmulatedFlags, ReadBackAsTheProcessorHasThem) {
  SoftPc run;
  com::ComRunner runner(run.machine, fixture("flags"));
  // Set before run(), since the program changes and reads back its flags as it goes.
  runner.emulate_flags_of(GetParam().processor);
  com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(outcome.status, GetParam().bits_12_to_15);
}

// The 80386 in real mode sets IOPL and NT but not bit 15.
INSTANTIATE_TEST_SUITE_P(Table, EmulatedFlags,
                         ::testing::Values(FlagsCase{"I386", com::Processor::i386, 0x07},
                                           FlagsCase{"I286", com::Processor::i286, 0x00},
                                           FlagsCase{"I8086", com::Processor::i8086, 0xFF}),
                         [](const ::testing::TestParamInfo<FlagsCase>& test) { return test.param.name; });

struct DisplayCase {
  const char* name;
  std::optional<std::uint8_t> display_code;
  // FFh differs from the codes 08h and 0Ch in the table, so a missing answer cannot pass for a
  // display.
  int status;  // the code, or FFh for no answer
};

class DisplayCombination : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCombination, AnswersAsTheMachinesBios) {
  SoftPc run;
  run.machine.display_code = GetParam().display_code;
  com::ComRunner runner(run.machine, fixture("display"));
  com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(outcome.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayCombination,
                         ::testing::Values(DisplayCase{"VgaColour", 0x08, 0x08}, DisplayCase{"Mcga", 0x0C, 0x0C},
                                           DisplayCase{"NoCall", std::nullopt, 0xFF}),
                         [](const ::testing::TestParamInfo<DisplayCase>& test) { return test.param.name; });

TEST(ComRunner, NamesTheMissingService) {
  SoftPc run;
  com::ComRunner runner(run.machine, fixture("bad_interrupt"));
  // The fault text must name the interrupt, so that a failing run tells which service the program
  // asked for.
  EXPECT_NE(runner.run().fault.find("13h"), std::string::npos);
}

TEST(ComRunner, ProgramSeesTheSoftwarePc) {
  SoftPc run;
  std::int64_t retraces = 0;
  std::vector<std::uint8_t> plane3_at_end;
  pc::AttributeController attribute_at_end;
  pc::Rgb6 dac_entry_at_end;
  run.machine.on_retrace = [&](pc::Machine& m) {
    // The key arrives while the fourth frame is beginning. The program looks for a key after
    // drawing, so that frame is still completed.
    if (++retraces == 4) m.keyboard.push(letter_x);
  };
  // Called at every mode switch, so each picture overwrites the one before; what remains is from
  // the last switch, back to text, just before the drawn screen goes.
  run.machine.before_mode_set = [&](pc::Machine& m, std::uint8_t) {
    plane3_at_end.assign(m.memory.planes[3], m.memory.planes[3] + pc::plane_size);
    attribute_at_end = m.attribute;
    dac_entry_at_end = m.dac.entries[0x3F];
  };
  com::ComRunner runner(run.machine, fixture("frame_loop"));
  ASSERT_EQ(runner.run().ending, com::Ending::terminate_call);

  // The key typed at the fourth retrace ends the loop after the fourth frame.
  EXPECT_EQ(runner.frames_begun(), 4u);
  ASSERT_FALSE(plane3_at_end.empty());
  std::vector<std::uint8_t> want(pc::plane_size, 0);
  // The frame count is stored into the first five bytes, so after four frames each holds 4 and the
  // rest of the plane is still 0.
  std::fill_n(want.begin(), fixture_stores, 4);
  EXPECT_EQ(plane3_at_end, want) << "stores reach plane 3 alone through FS = A000h";
  EXPECT_EQ(attribute_at_end.registers[1], 0x3F);
  EXPECT_EQ(dac_entry_at_end.red, 10);
  EXPECT_EQ(dac_entry_at_end.green, 20);
  EXPECT_EQ(dac_entry_at_end.blue, 30);
  EXPECT_EQ(run.machine.mode, 0x03);
  EXPECT_EQ(run.machine.keyboard.size(), 0);
  // 4 frames of 5 stores make 20. The message the program prints adds nothing, as the machine
  // draws it, not the program's own instructions.
  EXPECT_EQ(runner.video_stores(), 4 * fixture_stores);
  EXPECT_EQ(runner.video_reads(), 0u);
  // The runner was built without its third argument, which turns counting on.
  EXPECT_EQ(runner.instructions(), 0u) << "instructions are counted only when asked";
}

TEST(ComRunner, MessageReachesTheConsole) {
  SoftPc run;
  run.machine.keyboard.push(letter_x);
  std::vector<std::uint8_t> text_planes;
  run.machine.before_mode_set = [&](pc::Machine& m, std::uint8_t new_mode) {
    // Skips the switch into graphics, when no text has been printed yet.
    if (new_mode != 0x03) return;
    // Plane 3 is left out: the program stores its frame count there, which the reference machine
    // does not do.
    for (int plane = 0; plane < 3; ++plane)
      text_planes.insert(text_planes.end(), m.memory.planes[plane], m.memory.planes[plane] + pc::plane_size);
  };
  pc::VirtualClock reference_clock;
  pc::Machine reference(reference_clock);
  // The reference draws the same string directly on a machine in the same mode, with no program
  // involved, so the two pictures differ only if the call from the program goes astray.
  reference.set_mode(0x12);
  reference.display_string("Hello\r\n$");
  std::vector<std::uint8_t> want;
  for (int plane = 0; plane < 3; ++plane)
    want.insert(want.end(), reference.memory.planes[plane], reference.memory.planes[plane] + pc::plane_size);

  com::ComRunner runner(run.machine, fixture("frame_loop"));
  ASSERT_EQ(runner.run().ending, com::Ending::terminate_call);
  EXPECT_EQ(text_planes, want);
  // Not every byte may be zero, or two blank screens would pass as equal.
  EXPECT_NE(std::count(want.begin(), want.end(), 0), static_cast<long>(want.size())) << "the text shows";
}

TEST(ComRunner, CountsEachFrameUpToTheNextWait) {
  SoftPc run;
  std::int64_t retraces = 0;
  run.machine.on_retrace = [&](pc::Machine& m) {
    // Typed at the sixth retrace, so that six frames begin.
    if (++retraces == 6) m.keyboard.push(letter_x);
  };
  com::ComRunner runner(run.machine, fixture("frame_loop"), true);
  ASSERT_EQ(runner.run().ending, com::Ending::terminate_call);
  EXPECT_EQ(runner.frames_begun(), 6u);
  // The last frame ends the program instead of waiting again.
  ASSERT_EQ(runner.frame_costs().size(), 5u);
  for (const com::FrameCost& cost : runner.frame_costs()) {
    EXPECT_EQ(cost.instructions, fixture_frame_instructions);
    EXPECT_EQ(cost.stores, fixture_stores);
  }
  // More than 6 * 24 = 144, because the total also holds the start, the message and the exit,
  // which belong to no frame.
  EXPECT_GT(runner.instructions(), 6 * fixture_frame_instructions);
}

TEST(ComRunner, BreakWaitingBeforeTheMessageEndsTheProgramThere) {
  SoftPc run;
  // Waiting before the start, so the display-string call is the first to find it, after the switch
  // to graphics but before any frame.
  run.machine.keyboard.push(ctrl_c);
  com::ComRunner runner(run.machine, fixture("frame_loop"));
  com::Outcome outcome = runner.run();
  EXPECT_EQ(outcome.ending, com::Ending::break_taken);
  EXPECT_EQ(outcome.status, 0);
  // The program gets no chance to restore text mode once the break has ended it.
  EXPECT_EQ(run.machine.mode, 0x12);
  EXPECT_EQ(run.machine.keyboard.size(), 0) << "the break is consumed";
  EXPECT_EQ(runner.frames_begun(), 0u);
  for (int plane = 0; plane < screen::plane_count; ++plane)
    EXPECT_TRUE(std::all_of(run.machine.memory.planes[plane], run.machine.memory.planes[plane] + pc::plane_size,
                            [](std::uint8_t b) { return b == 0; }))
        << "plane " << plane;
}

TEST(ComRunner, DisplayStringStopsAtTheEndOfItsSegment) {
  SoftPc run;
  std::string written;
  run.machine.redirected_stdout = [&](const char* bytes, std::size_t count) { written.append(bytes, count); };
  com::ComRunner runner(run.machine, fixture("string_at_segment_end"));
  EXPECT_EQ(runner.run().ending, com::Ending::terminate_call);
  // No "$" comes before the end of the segment. The 16 bytes up to there are printed, and the call
  // neither wraps round to offset 0 nor fails.
  EXPECT_EQ(written, std::string(16, 'A'));
}

TEST(ComRunner, ExceptionInAMachineHookEndsTheRun) {
  SoftPc run;
  run.machine.on_retrace = [](pc::Machine&) { throw std::runtime_error("sink failed"); };
  com::ComRunner runner(run.machine, fixture("frame_loop"));
  // The exception passes out through run() to the caller, with its type kept.
  EXPECT_THROW(runner.run(), std::runtime_error);
  // The program was cut off in the middle of a hook, so a later run() reports a fault and does not
  // resume it.
  EXPECT_EQ(runner.run().ending, com::Ending::fault);
}

TEST(ComRunner, RefusesAnImageLargerThanASegmentHolds) {
  SoftPc run;
  // One byte over the limit, to pin down the bound itself. The constructor refuses, so no runner
  // exists afterwards.
  std::vector<std::uint8_t> image(com::max_image_size + 1, 0x90);
  EXPECT_THROW(com::ComRunner(run.machine, image), std::invalid_argument);
}

TEST(ComRunner, StartsWithTheStateDosGivesACom) {
  SoftPc run;
  com::ComRunner runner(run.machine, fixture("return"));
  // CDh 20h is INT 20h, the instruction that ends a program arriving at offset 0. Nothing has been
  // run here: the constructor alone sets up the memory.
  std::vector<std::uint8_t> psp = runner.read_memory(com::load_segment, 0, 2);
  EXPECT_EQ(psp, (std::vector<std::uint8_t>{0xCD, 0x20}));
  // The zero word on top of the stack is the return address a plain RET takes, leading to that INT
  // 20h.
  std::vector<std::uint8_t> top = runner.read_memory(com::load_segment, com::initial_sp, 2);
  EXPECT_EQ(top, (std::vector<std::uint8_t>{0x00, 0x00}));
  std::vector<std::uint8_t> code = runner.read_memory(com::load_segment, com::image_offset, 1);
  // C3h is a near RET, the first byte of the fixture, so the image lies where a .COM is expected
  // to start.
  EXPECT_EQ(code[0], 0xC3);
}

TEST(ComFrames, PausesAfterEachFrame) {
  std::vector<std::int64_t> seen;
  std::vector<std::uint8_t> first_byte;
  com::ComFrames frames(fixture("frame_loop"), 0, 3, [&](std::int64_t n, const pc::Machine& m) {
    seen.push_back(n);
    // The program writes its frame count here, so the byte tells how many frames had been drawn
    // when the callback was called.
    first_byte.push_back(m.memory.planes[3][0]);
  });
  for (std::int64_t n = 0; n <= 3; ++n) {
    ASSERT_TRUE(frames.step()) << "frame " << n;
    // One step gives one callback: after frame 2, three have been seen.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(seen.back(), n);
    // Frame 0 reads 0, the screen before the first store, and frame 3 reads 3.
    EXPECT_EQ(first_byte.back(), n) << "the screen after frame " << n;
  }
  EXPECT_FALSE(frames.step());
  com::Outcome outcome = frames.finish();
  EXPECT_EQ(outcome.ending, com::Ending::terminate_call);
  // The test itself types no key; ComFrames supplies the one that ends the loop, and the program
  // returns its character, 0Dh.
  EXPECT_EQ(outcome.status, 0x0D) << "the typed key is Enter";
}

}  // namespace
