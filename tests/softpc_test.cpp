// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/font/console_font.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/keystrokes.h"

namespace {

// The clock is declared before the machine because members are built in that order and the machine
// is given the clock. Each test starts in mode 12h, with cleared planes and all four planes
// enabled.
struct SoftPc : ::testing::Test {
  pc::VirtualClock clock;
  pc::Machine machine{clock};
  void SetUp() override { machine.set_mode(0x12); }

  // Scans out the whole picture for one pixel, so it takes in the attribute and DAC registers and
  // blanking. Loops over many pixels are better served by colour().
  std::uint32_t pixel(int x, int y) {
    std::vector<std::uint32_t> pixels(screen::pixels);
    machine.scan_out(pixels.data());
    return pixels[y * screen::width + x];
  }
  // Colour value of a pixel from the planes.
  int colour(int x, int y) const {
    int value = 0;
    // Plane k gives bit k of the colour, and the leftmost pixel of a byte is its bit 7: x = 9 is
    // bit 6 of byte 1.
    for (int k = 0; k < 4; ++k)
      value |= ((machine.memory.planes[k][y * screen::plane_row_bytes + x / 8] >> (7 - x % 8)) & 1) << k;
    return value;
  }
};

TEST_F(SoftPc, MapMaskPicksThePlanesAStoreReaches) {
  // FAh shows that only the low four bits count: it reaches planes 1 and 3, as Ah would.
  const std::uint8_t masks[] = {0x0, 0x1, 0x8, 0x5, 0xF, 0xFA};
  for (std::uint8_t mask : masks) {
    // Otherwise bytes stored under the previous mask would still stand in planes this mask leaves
    // alone.
    machine.memory.clear();
    machine.address_video(screen::video_segment);
    // A word write puts its low byte in the index port and its high byte in the data port after
    // it: mask 5 goes out as 0502h, which sets register 2 to 5.
    machine.out16(0x3C4, static_cast<std::uint16_t>(mask << 8 | 0x02));
    machine.store8(100, 0xC3);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(machine.memory.planes[k][100], (mask >> k) & 1 ? 0xC3 : 0x00) << "mask " << int(mask) << " plane " << k;
  }
}

TEST_F(SoftPc, SequencerIndexAndDataBytesSeparately) {
  machine.out8(0x3C4, 0x02);
  machine.out8(0x3C5, 0x04);
  EXPECT_EQ(machine.sequencer.map_mask(), 0x04);
  EXPECT_EQ(machine.in8(0x3C5), 0x04);
}

TEST_F(SoftPc, StoreThirtyTwoBitsIsFourBytesLowFirst) {
  machine.address_video(screen::video_segment);
  // No mask is set here; the store relies on the mode's default of 0Fh to reach plane 2.
  machine.store32(10, 0x11223344);
  const std::uint8_t want[] = {0x44, 0x33, 0x22, 0x11};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.memory.planes[2][10 + i], want[i]);
}

TEST_F(SoftPc, StoresOutsideTheVideoSegmentAreLost) {
  machine.address_video(0xB800);
  machine.store8(0, 0xFF);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(machine.memory.planes[k][0], 0);
}

TEST_F(SoftPc, AttributeFlipFlopAlternatesAndStatusReadResetsIt) {
  // The read makes the next write to 3C0h an index, whatever was written before.
  machine.in8(0x3DA);
  machine.out8(0x3C0, 0x05);  // index 5, blanks
  EXPECT_FALSE(machine.attribute.picture_enabled());
  machine.out8(0x3C0, 0x2A);  // data
  EXPECT_EQ(machine.attribute.registers[5], 0x2A);
  machine.out8(0x3C0, 0x06);  // index again
  machine.in8(0x3DA);         // reset: next write is an index, not data for 6
  machine.out8(0x3C0, 0x07);
  machine.out8(0x3C0, 0x11);
  EXPECT_EQ(machine.attribute.registers[6], 0x14) << "register 6 keeps its default";
  EXPECT_EQ(machine.attribute.registers[7], 0x11);
  // The pair 07h, 11h is complete, so this is an index again; its bit 5 turns the picture back on.
  machine.out8(0x3C0, 0x20);
  EXPECT_TRUE(machine.attribute.picture_enabled());
}

TEST_F(SoftPc, BlankedPictureIsBlack) {
  // Pixels 0 to 7 get colour 1. The check that follows proves the pixel was lit before the
  // blanking.
  machine.memory.planes[0][0] = 0xFF;
  EXPECT_NE(pixel(0, 0), 0xFF000000u);
  machine.in8(0x3DA);
  // An index with bit 5 clear blanks the picture; the planes keep their bits.
  machine.out8(0x3C0, 0x00);
  EXPECT_EQ(pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(pixel(639, 479), 0xFF000000u);
}

TEST_F(SoftPc, DacAutoIncrementsOverComponentsAndEntries) {
  machine.out8(0x3C8, 254);
  // Three bytes fill an entry: 1, 2, 3 go to 254, the next three to 255, and 7, 8, FFh to entry 0.
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
  for (std::uint8_t b : bytes) machine.out8(0x3C9, b);
  EXPECT_EQ(machine.dac.entries[254].red, 1);
  EXPECT_EQ(machine.dac.entries[254].blue, 3);
  EXPECT_EQ(machine.dac.entries[255].green, 5);
  EXPECT_EQ(machine.dac.entries[0].red, 7) << "wraps to entry 0";
  EXPECT_EQ(machine.dac.entries[0].blue, 0x3F) << "components keep 6 bits";
  // Reading has its own start port but advances the same way: three components of entry 255, then
  // the red of entry 0.
  machine.out8(0x3C7, 255);
  EXPECT_EQ(machine.in8(0x3C9), 4);
  EXPECT_EQ(machine.in8(0x3C9), 5);
  EXPECT_EQ(machine.in8(0x3C9), 6);
  EXPECT_EQ(machine.in8(0x3C9), 7);
}

TEST_F(SoftPc, Mode12DefaultsShowTheSixteenStandardColours) {
  // Leaves a mask and a byte that differ from the defaults, so the mode switch has something to
  // reset.
  machine.out16(0x3C4, 0x0102);
  machine.memory.planes[0][5] = 0xFF;
  machine.set_mode(0x12);
  EXPECT_EQ(machine.sequencer.map_mask(), 0x0F);
  EXPECT_EQ(machine.memory.planes[0][5], 0) << "mode switch clears the planes";
  EXPECT_EQ(machine.console.row, 0);
  EXPECT_EQ(machine.console.column, 0);
  const std::uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const pc::ColourTable colours = machine.colour_table();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colours[i], 0xFF000000 | standard[i]) << "colour " << i;
}

TEST_F(SoftPc, ScanOutCombinesPlanesThroughAttributeAndDac) {
  // Pixel 9 of row 3 gets colour 1011b; make that colour pure green.
  machine.memory.planes[0][3 * 80 + 1] = 0x40;
  // Column 9 is bit 6 of the row's second byte, hence 40h; planes 0, 1 and 3 add up to 1 + 2 + 8 =
  // 11.
  machine.memory.planes[1][3 * 80 + 1] = 0x40;
  machine.memory.planes[3][3 * 80 + 1] = 0x40;
  machine.in8(0x3DA);
  machine.out8(0x3C0, 11);
  machine.out8(0x3C0, 44);  // attribute 11 -> DAC 44
  // Writing index 11 without bit 5 blanked the picture, so it must be enabled again before the
  // scan-out.
  machine.out8(0x3C0, 0x20);
  machine.out8(0x3C8, 44);
  machine.out8(0x3C9, 0);
  machine.out8(0x3C9, 63);
  machine.out8(0x3C9, 32);
  // Six-bit components widen to eight by repeating their top bits: 63 becomes FFh, and 32 becomes
  // 32 * 4 + 2 = 82h.
  EXPECT_EQ(pixel(9, 3), 0xFF00FF82u);
  EXPECT_EQ(pixel(8, 3), 0xFF000000u);
}

struct ConsoleCase {
  const char* name;
  std::string text;
  // Where the cursor stands after the text, counted from 0.
  int row, column;
};

class ConsoleText : public SoftPc, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleText, MovesTheCursor) {
  const ConsoleCase& c = GetParam();
  // The dollar ends the string, so a case's text must not hold one itself.
  std::string terminated = c.text + "$";
  machine.display_string(terminated.c_str());
  EXPECT_EQ(machine.console.row, c.row);
  EXPECT_EQ(machine.console.column, c.column);
}

// The wrap comes with the 80th character, not with the one after it. Hence a full screen of 2400
// characters already scrolls once, and the cursor stays on row 29. Of the 31 line feeds, 29 reach
// the last row and two scroll.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleText,
                         ::testing::Values(ConsoleCase{"Plain", "abc", 0, 3},
                                           ConsoleCase{"CarriageReturn", "abc\r", 0, 0},
                                           ConsoleCase{"LineFeedKeepsColumn", "abc\n", 1, 3},
                                           ConsoleCase{"WrapAfterColumn79", std::string(80, 'x'), 1, 0},
                                           ConsoleCase{"WrapThenMore", std::string(81, 'x'), 1, 1},
                                           ConsoleCase{"LastRowLineFeedScrolls", std::string(29, '\n') + "\n\n", 29, 0},
                                           ConsoleCase{"FullScreenWrapScrolls", std::string(30 * 80, 'x'), 29, 0},
                                           ConsoleCase{"Backspace", "ab\b", 0, 1}),
                         [](const ::testing::TestParamInfo<ConsoleCase>& test) { return test.param.name; });

TEST_F(SoftPc, ConsoleDrawsGlyphsInColourSeven) {
  // The line break moves A to text row 1, whose pixel lines start at 16; row 0 must stay empty.
  machine.display_string("\r\nA$");
  const std::uint8_t* glyph = pc::console_font['A'];
  for (int line = 0; line < 16; ++line)
    for (int x = 0; x < 8; ++x) {
      int want = (glyph[line] >> (7 - x)) & 1 ? 7 : 0;
      ASSERT_EQ(colour(x, 16 + line), want) << "line " << line << " x " << x;
    }
  EXPECT_EQ(colour(0, 0), 0);
}

TEST_F(SoftPc, DisplayStringStopsAtTheFirstDollar) {
  machine.display_string("ab$cd$");
  EXPECT_EQ(machine.console.column, 2);
}

TEST_F(SoftPc, ScrollMovesTextUpARow) {
  machine.display_string("\r\nA$");
  // Colour 7 sets planes 0, 1 and 2 alike, so plane 0 alone is enough to hold the glyph's shape.
  std::uint8_t row1[16];
  for (int line = 0; line < 16; ++line) row1[line] = machine.memory.planes[0][(16 + line) * 80];
  std::string feeds(30, '\n');
  // Turns the last of the 30 characters into the terminator. Of the 29 feeds left, 28 bring the
  // cursor to row 29 and the last one scrolls.
  feeds.back() = '$';
  machine.display_string(feeds.c_str());  // 29 line feeds from row 1: one scroll
  for (int line = 0; line < 16; ++line) EXPECT_EQ(machine.memory.planes[0][line * 80], row1[line]);
  // The row that comes in at the bottom must be blank.
  for (int line = 0; line < 16; ++line) EXPECT_EQ(machine.memory.planes[0][(29 * 16 + line) * 80], 0);
}

TEST_F(SoftPc, RedirectedOutputBypassesTheScreen) {
  std::string captured;
  // Appends, so the text may arrive in one call or in several.
  machine.redirected_stdout = [&](const char* bytes, std::size_t n) { captured.append(bytes, n); };
  machine.display_string("hello\r\n$");
  EXPECT_EQ(captured, "hello\r\n");
  EXPECT_EQ(machine.console.column, 0);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < screen::plane_bytes; ++i) ASSERT_EQ(machine.memory.planes[k][i], 0);
}

TEST_F(SoftPc, BoundedDisplayStringWithoutDollarStopsAtTheEnd) {
  const std::uint8_t bytes[] = {'a', 'b', 'c'};
  // The length bounds the read, as these bytes have neither a dollar nor a closing zero.
  machine.display_string(bytes, sizeof bytes);
  EXPECT_EQ(machine.console.column, 3);
}

// The program's own store path must reach the planes exactly as the
// machine's general one does, whatever the Map Mask and segment.
struct RouteCase {
  const char* name;
  std::uint16_t segment;
  std::uint8_t map_mask;
};

class ProgramStores : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ProgramStores, MatchTheGeneralPath) {
  const RouteCase& c = GetParam();
  pc::VirtualClock clock;
  pc::Machine through_program(clock), through_machine(clock);
  for (pc::Machine* m : {&through_program, &through_machine}) m->set_mode(0x12);
  {
    // The platform functions act on this machine until the block ends, so the accesses below must
    // stay inside it.
    pc::AttachedMachine attached(through_program);
    platform::address_video(c.segment);
    platform::out16(0x3C4, static_cast<std::uint16_t>(c.map_mask << 8 | 0x02));
    platform::store8(1234, 0xA5);
    // A plane's picture is 480 rows of 80 bytes, 38400 in all, so these are its last four bytes.
    platform::store32(38396, 0x01020304);
  }
  through_machine.address_video(c.segment);
  through_machine.out16(0x3C4, static_cast<std::uint16_t>(c.map_mask << 8 | 0x02));
  through_machine.store8(1234, 0xA5);
  through_machine.store32(38396, 0x01020304);
  // Compares whole planes, so a stray write beyond the two stored places shows as well.
  for (int k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < pc::plane_size; ++i)
      ASSERT_EQ(through_program.memory.planes[k][i], through_machine.memory.planes[k][i]) << k << " " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramStores,
                         ::testing::Values(RouteCase{"Plane3", screen::video_segment, 0x08},
                                           RouteCase{"Plane0", screen::video_segment, 0x01},
                                           RouteCase{"AllPlanes", screen::video_segment, 0x0F},
                                           RouteCase{"TwoPlanes", screen::video_segment, 0x06},
                                           RouteCase{"NoPlane", screen::video_segment, 0x00},
                                           RouteCase{"OtherSegment", 0xB800, 0x0F}),
                         [](const ::testing::TestParamInfo<RouteCase>& test) { return test.param.name; });

TEST(ProgramStoresRoute, FollowsTheAttachedMachine) {
  pc::VirtualClock clock;
  pc::Machine outer(clock), inner(clock);
  for (pc::Machine* m : {&outer, &inner}) {
    m->set_mode(0x12);
    m->address_video(screen::video_segment);
  }
  // The masks differ, plane 3 for the outer machine and plane 0 for the inner, so a store sent by
  // the wrong machine's route lands in a plane that is checked.
  outer.out16(0x3C4, 0x0802);
  inner.out16(0x3C4, 0x0102);
  pc::AttachedMachine attach_outer(outer);
  {
    pc::AttachedMachine attach_inner(inner);
    platform::store8(7, 0x11);
  }
  // The inner attachment has ended, and stores must go to the outer machine again with its own
  // mask.
  platform::store8(8, 0x22);
  EXPECT_EQ(inner.memory.planes[0][7], 0x11);
  EXPECT_EQ(outer.memory.planes[3][7], 0x00);
  EXPECT_EQ(outer.memory.planes[3][8], 0x22);
  EXPECT_EQ(inner.memory.planes[0][8], 0x00);
}

TEST(Keyboard, HoldsFifteenKeystrokes) {
  pc::Keyboard keyboard;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.push(keystrokes::letter_a));
  // The refused key must not push out or overwrite an older one: the reads below still give
  // fifteen times the letter a.
  EXPECT_FALSE(keyboard.push({0x30, 'b'}));
  EXPECT_EQ(keyboard.size(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.read(), keystrokes::letter_a);
  EXPECT_FALSE(keyboard.key_waiting());
  // Reading an empty buffer returns a default keystroke and does not wait.
  EXPECT_EQ(keyboard.read(), pc::Keystroke{});
}

TEST(Keyboard, StatusCallSkipsF11AndF12) {
  pc::Keyboard keyboard;
  keyboard.push({0x85, 0});
  keyboard.push({0x8C, 0});
  EXPECT_FALSE(keyboard.key_waiting());
  keyboard.push({0x86, 0});
  keyboard.push({0x3B, 0});  // F1 counts
  EXPECT_TRUE(keyboard.key_waiting());
  // 86h went in first, yet F1 is what comes out: the skipped keys are gone from the buffer, not
  // left at its head.
  EXPECT_EQ(keyboard.read(), (pc::Keystroke{0x3B, 0}));
}

TEST(Retrace, PollingWalksTheEdgesOnTheVirtualClock) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  int retraces = 0;
  machine.on_retrace = [&](pc::Machine&) { ++retraces; };
  EXPECT_EQ(machine.in8(0x3DA) & 8, 0);
  // A second poll in a row moves the clock on to the retrace instead of returning the same state,
  // so a waiting loop ends without real time passing.
  EXPECT_EQ(machine.in8(0x3DA) & 8, 8);
  EXPECT_EQ(retraces, 1);
  EXPECT_EQ(machine.in8(0x3DA) & 8, 8 * 0);
  std::int64_t frame_end = pc::line_start_time(525);
  EXPECT_EQ(clock.now(), frame_end);
  // Reads with other accesses between them do not wait.
  machine.out8(0x3C8, 0);
  machine.in8(0x3DA);
  machine.out8(0x3C8, 0);
  machine.in8(0x3DA);
  // The writes break up the run of polls, so neither read moves the clock or starts a retrace.
  EXPECT_EQ(clock.now(), frame_end);
  EXPECT_EQ(retraces, 1);
}

TEST(Retrace, LineTimesNeverDrift) {
  // 60000/1001 frames a second: frame 60000 starts at exactly 1001 s.
  EXPECT_EQ(pc::line_start_time(525LL * 60000), 1001LL * 1'000'000'000);
  // A line lasts 31777.78 ns, not a whole number, so start times are rounded. The rounded time
  // must still fall in its own line and not in the one before. Adding up a rounded 31778 instead
  // would be off by 7 ms at frame 60000.
  for (std::int64_t line : {0LL, 1LL, 524LL, 525LL, 123456789LL})
    EXPECT_EQ(pc::line_at(pc::line_start_time(line)), line);
}

}  // namespace
