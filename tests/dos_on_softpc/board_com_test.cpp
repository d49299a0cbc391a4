// SPDX-License-Identifier: MIT
// The DOS program that advert-export -o NAME.COM writes with a board's text,
// run instruction by instruction on the software PC: it is ADVERT.COM but
// for the message, prints the board's text through the display-string call
// and runs frame for frame as the hosted program with that text does, at the
// same cost a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/message_file/message_file.h"
#include "platform/screen.h"
#include "platform/vga_regs.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/harness/com_frames.h"
#include "tests/harness/com_runner.h"
#include "tests/support/export_run.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Both ends count, so 2301 screens are compared.
constexpr std::int64_t last_compared_frame = 2300;
// The goal of bench/advert_com_cost.cpp.
constexpr std::uint64_t instruction_goal = 34'000;
// Scan code and character, as the BIOS keeps a keystroke: 1Eh is the A key.
constexpr pc::Keystroke letter_a{0x1E, 'a'};

const std::vector<std::uint8_t>& advert_com() {
  static const std::vector<std::uint8_t> image = com::read_program_file(ADVERT_COM_PATH);
  return image;
}

// advert-export's .COM of the board's text in `file`, under the name `name`.
std::vector<std::uint8_t> exported(const std::vector<std::string>& message_args, const std::string& name) {
  // A folder for each call, so that the check of its contents below sees only this export.
  ScratchFolder scratch("board_com");
  const std::string out = (fs::path(scratch.path) / name).string();
  std::vector<std::string> args = message_args;
  args.insert(args.end(), {"-o", out});
  const command_run::Outcome outcome = export_run::run_export(args, scratch.path);
  // EXPECT, not ASSERT: a fatal assertion cannot be used in a function that returns a value. After
  // a failure the function goes on and may return an empty image, which then fails the caller's
  // comparison.
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The export must leave one file and nothing beside it, with its name in the case that was asked
  // for.
  EXPECT_EQ(files::names_in(scratch.path), std::vector<std::string>{name});
  return files::read(out).value_or(std::vector<std::uint8_t>{});
}

// The closing "$" is part of the message, so a test of the printed text has to leave out the last
// byte.
const message_file::Message& board_message() {
  static const message_file::Message message = message_file::read(ADVERT_BOARD_TEXT);
  return message;
}

// Exported once and shared. The checks in exported() therefore report in whichever test calls this
// first.
const std::vector<std::uint8_t>& board_com() {
  static const std::vector<std::uint8_t> image = exported({"--message", ADVERT_BOARD_TEXT}, "BOARD.COM");
  return image;
}

// Where ADVERT.COM holds its own message and "$", looked up byte by byte.
std::size_t stock_message_offset() {
  const message_file::Message stock = message_file::stock();
  // The cast matters for characters from 80h up: where char is signed, E9h is -23 and would never
  // equal the byte 233.
  const auto at = std::search(advert_com().begin(), advert_com().end(), stock.begin(), stock.end(),
                              [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  // A message that is not found gives the size of the image, an offset no byte has; the caller
  // tests for that.
  return static_cast<std::size_t>(at - advert_com().begin());
}

// The planes, the console's place and the mode: what a frame shows.
struct Screen {
  std::vector<std::uint8_t> planes;
  int row = 0, column = 0;
  std::uint8_t mode = 0;
  static Screen of(const pc::Machine& m) {
    // The values must follow the order in which the members are declared.
    return {{&m.memory.planes[0][0], &m.memory.planes[0][0] + sizeof(pc::PlaneSet)},
            m.console.row,
            m.console.column,
            m.mode};
  }
  // Compares the members in turn, so it covers the planes, console position and mode, but no
  // palette.
  bool operator==(const Screen&) const = default;
};

TEST(BoardCom, IsAdvertComWithTheBoardsMessageInPlaceOfItsOwn) {
  // Fatal, because the loop below indexes both images with the same i.
  ASSERT_EQ(board_com().size(), advert_com().size());
  const std::size_t offset = stock_message_offset();
  ASSERT_LT(offset, advert_com().size()) << "ADVERT.COM holds its message";
  for (std::size_t i = 0; i < board_com().size(); ++i) {
    // With an offset of 300 and a message of 50 bytes, bytes 300 to 349 must be the board's and
    // all others the stock program's. Where the board's text is the shorter one, the rest of the
    // stock message must still be there.
    if (i >= offset && i < offset + board_message().size()) {
      ASSERT_EQ(board_com()[i], static_cast<std::uint8_t>(board_message()[i - offset]))
          << "message byte " << i - offset;
    } else {
      ASSERT_EQ(board_com()[i], advert_com()[i]) << "byte " << i << " outside the message";
    }
  }
}

TEST(BoardCom, WithoutAMessageAndInAnyCaseOfItsNameIsAdvertCom) {
  for (const char* name : {"ADVERT.COM", "advert.com", "Board.Com"})
    EXPECT_EQ(exported({}, name), advert_com()) << name;
  // The message has to go in whatever the case of the extension, and the bytes must not depend on
  // the name.
  EXPECT_EQ(exported({"--message", ADVERT_BOARD_TEXT}, "board.com"), board_com());
}

TEST(BoardCom, ThatCannotBeWrittenIsAnErrorNamingTheFileAndLeavesNone) {
  ScratchFolder scratch("board_com");
  const fs::path taken = fs::path(scratch.path) / "TAKEN.COM";
  fs::create_directory(taken);
  // Two ways to fail: the folder to write into does not exist, or the name already belongs to a
  // folder.
  for (const fs::path& out : {fs::path(scratch.path) / "missing" / "BOARD.COM", taken}) {
    const command_run::Outcome outcome =
        export_run::run_export({"--message", ADVERT_BOARD_TEXT, "-o", out.string()}, scratch.path);
    EXPECT_EQ(outcome.status, 1);
    // rfind with position 0 looks only at the start, so this is a test for a prefix; the system's
    // reason follows and is left open.
    EXPECT_EQ(outcome.err.rfind("advert-export: cannot write " + out.string() + ": ", 0), 0u) << outcome.err;
  }
  // Neither attempt may create the missing folder or leave a partly written file behind.
  EXPECT_EQ(files::names_in(scratch.path), std::vector<std::string>{"TAKEN.COM"});
  EXPECT_TRUE(fs::is_empty(taken));
}

TEST(BoardCom, PrintsTheBoardsTextThroughTheDisplayStringCall) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  // A waiting key ends the program after its first frame.
  machine.keyboard.push(letter_a);
  std::string written;
  machine.redirected_stdout = [&](const char* bytes, std::size_t count) { written.append(bytes, count); };
  com::ComRunner runner(machine, board_com());
  const com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(outcome.status, 0);
  // "$" only marks the end of the string for DOS and is not printed.
  EXPECT_EQ(written, std::string(board_message().begin(), board_message().end() - 1)) << "all but the \"$\"";
}

TEST(BoardCom, EveryFrameEqualsTheHostedProgramsWithTheSameTextAtTheSameCost) {
  std::optional<Screen> dos_screen;
  std::int64_t dos_frame = -1;
  // The closing `true` asks for instruction counts, which are otherwise left at zero.
  com::ComFrames board(
      board_com(), 0, last_compared_frame,
      [&](std::int64_t n, const pc::Machine& m) {
        dos_frame = n;
        dos_screen = Screen::of(m);
      },
      true);

  // The hosted program's text is set apart from any machine, so it holds for later runs too until
  // it is loaded anew.
  pc::load_message(board_message());
  std::int64_t compared = 0;
  pc::run_headless(0, last_compared_frame, [&](std::int64_t n, const pc::Machine& hosted) {
    // Once a frame has failed, the rest are skipped, since an ASSERT in the lambda does not stop
    // the hosted run.
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(board.step()) << "the program ended before frame " << n;
    ASSERT_EQ(dos_frame, n);
    ASSERT_TRUE(*dos_screen == Screen::of(hosted)) << "frame " << n;
    ++compared;
  });
  // Puts the stock text back for the tests that follow. This is reached after a failed frame as
  // well, because the assertions above return only from the lambda.
  pc::load_message(message_file::stock());
  EXPECT_EQ(compared, last_compared_frame + 1);
  const com::Outcome outcome = board.finish();
  EXPECT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;

  // The text is printed once, before the frame loop: each frame costs what
  // the stock program's does, within the goal.
  com::ComFrames stock(
      advert_com(), 0, last_compared_frame, [](std::int64_t, const pc::Machine&) {}, true);
  // Called without any step(), finish() runs the whole program, which is all that the costs need.
  stock.finish();
  const std::vector<com::FrameCost>& costs = board.runner().frame_costs();
  const std::vector<com::FrameCost>& stock_costs = stock.runner().frame_costs();
  // Keeps the index valid for both lists in the loop below.
  ASSERT_EQ(costs.size(), stock_costs.size());
  ASSERT_FALSE(costs.empty());
  // Counts that were all zero would be equal and within the goal, so the loop would prove nothing.
  ASSERT_GT(costs.front().instructions, 0u) << "the instructions are counted";
  for (std::size_t i = 0; i < costs.size(); ++i) {
    // costs[0] belongs to frame 1, since frame 0 precedes the first retrace; hence i + 1 in the
    // messages.
    ASSERT_EQ(costs[i].instructions, stock_costs[i].instructions) << "frame " << i + 1;
    ASSERT_EQ(costs[i].stores, stock_costs[i].stores) << "frame " << i + 1;
    ASSERT_LE(costs[i].instructions, instruction_goal) << "frame " << i + 1;
  }
}

struct MachineCase {
  const char* name;
  com::Processor processor;
  std::optional<std::uint8_t> display_code;
  bool runs;
};

class BoardComMachines : public ::testing::TestWithParam<MachineCase> {};

TEST_P(BoardComMachines, RunsOnlyOnAn80386WithAVga) {
  const MachineCase& c = GetParam();
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.keyboard.push(letter_a);
  machine.display_code = c.display_code;
  std::string written;
  machine.redirected_stdout = [&](const char* bytes, std::size_t count) { written.append(bytes, count); };
  com::ComRunner runner(machine, board_com());
  // Together with display_code above this makes up the machine, and both are set before the
  // program starts to look at it.
  runner.emulate_flags_of(c.processor);
  const com::Outcome outcome = runner.run();
  ASSERT_EQ(outcome.ending, com::Ending::terminate_call) << outcome.fault;
  EXPECT_EQ(outcome.status, c.runs ? 0 : 1);
  // Either way the output is compared whole: a refusing program must not print any of the board's
  // text.
  EXPECT_EQ(written, c.runs ? std::string(board_message().begin(), board_message().end() - 1)
                            : std::string("ADVERT needs an 80386 and a VGA.\r\n"));
}

// One machine that runs and one for each ground of refusal: the display with the right processor,
// then the processor with the right display.
INSTANTIATE_TEST_SUITE_P(Table, BoardComMachines,
                         ::testing::Values(MachineCase{"I386Vga", com::Processor::i386, vga::display_vga_colour, true},
                                           MachineCase{"I386Ega", com::Processor::i386, std::nullopt, false},
                                           MachineCase{"I286Vga", com::Processor::i286, vga::display_vga_colour,
                                                       false}),
                         [](const ::testing::TestParamInfo<MachineCase>& test) { return test.param.name; });

}  // namespace
