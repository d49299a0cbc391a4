// SPDX-License-Identifier: MIT
// The finished screen: palette, message cells and the colours of a steady frame.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dressing/message.h"
#include "dressing/palette.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/font/console_font.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/keystrokes.h"
#include "tests/support/reference.h"

namespace {

// Checks what the emulated VGA shows against expectations worked out here from the message bytes,
// the console font and the colour table. The helpers turn a pixel into a message cell, a glyph bit
// and a colour, so a picture can be predicted without running the program. One test calls the
// palette loader directly, while the others run the program on the emulated machine and look at it
// through a clock, a frame callback or a retrace hook. Those hooks must be in place before the run
// starts, since the looking happens while the program is running.
struct Triple {
  int red, green, blue;
};

// The colour scheme, written out: DAC entries 0 to 15.
constexpr Triple scheme[16] = {
    {10, 0, 0},  // background
    {40, 27, 26}, {40, 13, 13}, {40, 38, 36}, {40, 19, 47},
    {40, 27, 56}, {0, 13, 43},  {60, 30, 30},  // message text
    {40, 15, 15},                              // bands
    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},  // message text over a band
};

// The scanned-out colours of the scheme's entries, and of the two the
// picture has in the mode's default colours (DAC 0 black, 7 grey 42, 42, 42).
constexpr std::uint32_t background = 0xFF280000, text = 0xFFF37979, band = 0xFFA23C3C, text_over_band = 0xFF000000;
// The 6-bit DAC values widen to 8 bits as v * 4 + v / 16: grey 42 gives 168 + 2 = 170, AAh, and
// red 60 of the message text gives 240 + 3 = F3h. Black has the same value as text_over_band, so a
// colour alone can't tell the two apart.
constexpr std::uint32_t black = 0xFF000000, default_text = 0xFFAAAAAA;

// A steady frame uses four of the sixteen entries. Any other entry fails the test and yields 0,
// which has no FFh alpha byte and so matches no expected pixel.
std::uint32_t rgb8(int entry) {
  switch (entry) {
    case 0:
      return background;
    case 7:
      return text;
    case 8:
      return band;
    case 15:
      return text_over_band;
    default:
      ADD_FAILURE() << "entry " << entry << " is not on the screen";
      return 0;
  }
}

// The character that the message puts in console cell (row, column), laid
// out independently of the console: CR LF, then the text cell by cell.
char cell_character(int row, int column) {
  // Row 0 gets -1 and reads as spaces, because CR LF moves the text down a row. Row 1, column 0 is
  // index 2, the first byte after CR LF. Cells past the end of the message are spaces too.
  int index = row == 0 ? -1 : 2 + (row - 1) * screen::text_columns + column;
  return index >= 2 && index < advert::message_length ? advert::message[index] : ' ';
}

// Whether pixel (x, y) is a glyph pixel of the message.
bool ink(int x, int y) {
  // The cast matters: where char is signed, a byte such as 84h would give a negative index into
  // the font.
  const std::uint8_t* glyph =
      pc::console_font[static_cast<unsigned char>(cell_character(y / screen::cell_height, x / screen::cell_width))];
  // Bit 7 of a glyph row is its leftmost pixel, so x = 10 is column 2 of its cell and reads bit 5.
  return glyph[y % screen::cell_height] >> (7 - x % 8) & 1;
}

TEST(Palette, MapsColoursToThemselvesAndLoadsTheTable) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.set_mode(0x12);
  // Copied before the palette is loaded, to compare with afterwards.
  pc::Rgb6 high_entry = machine.dac.entries[20];
  {
    // set_palette is given no machine, so this one is attached for the length of the block and
    // detached before the checks.
    pc::AttachedMachine attached(machine);
    advert::set_palette();
  }
  // With attribute n mapped to DAC entry n, a 4-bit pixel value picks the colour scheme's entry of
  // the same number. The usual VGA defaults map 8 to 15 elsewhere.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(machine.attribute.registers[i], i) << "attribute " << i;
  // Loading attribute registers turns the picture off on a VGA, and it stays off until the program
  // turns it on again.
  EXPECT_TRUE(machine.attribute.picture_enabled());
  EXPECT_EQ(machine.attribute.registers[0x11], 0) << "the border is left alone";
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(machine.dac.entries[i].red, scheme[i].red) << "entry " << i;
    EXPECT_EQ(machine.dac.entries[i].green, scheme[i].green) << "entry " << i;
    EXPECT_EQ(machine.dac.entries[i].blue, scheme[i].blue) << "entry " << i;
  }
  EXPECT_EQ(machine.dac.entries[20].red, high_entry.red) << "entries above 15 are not written";
}

// A virtual clock that looks at the machine each time the program reads the
// input status register: the moments at which the start-up can be seen.
class WatchingClock final : public pc::Clock {
 public:
  std::function<void()> on_read;
  std::int64_t now() override {
    // The callback runs before the time is taken, so it sees the machine just as the program left
    // it. Waiting does not call it.
    if (on_read) on_read();
    return time_.now();
  }
  void wait_until(std::int64_t deadline) override { time_.wait_until(deadline); }

 private:
  pc::VirtualClock time_;
};

// What the screen shows, as a person looking at it would tell it apart.
enum class Sight { message_in_default_colours, blank, message_and_bands_in_the_scheme, something_else };

void PrintTo(Sight sight, std::ostream* os) {
  // Indexed by the enumerator's value, so the order must follow the enum.
  const char* names[] = {"the message in the default colours", "a blank screen", "message and bands in the scheme",
                         "something else"};
  *os << names[static_cast<int>(sight)];
}

Sight sight(const pc::Machine& machine) {
  std::vector<std::uint32_t> pixels(screen::pixels);
  machine.scan_out(pixels.data());
  // Both start true, and one differing pixel clears them for good.
  bool message_in_default_colours = true, blank = true;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < screen::height; ++y)
    for (int x = 0; x < screen::width; ++x) {
      std::uint32_t pixel = pixels[y * screen::width + x];
      message_in_default_colours &= pixel == (ink(x, y) ? default_text : black);
      blank &= pixel == black;
      colours.insert(pixel);
    }
  if (message_in_default_colours) return Sight::message_in_default_colours;
  if (blank) return Sight::blank;
  // The sets must be equal: a picture that lacks one of the four colours, or has a fifth, counts
  // as something else.
  if (colours == std::set<std::uint32_t>{background, text, band, text_over_band})
    return Sight::message_and_bands_in_the_scheme;
  return Sight::something_else;
}

TEST(StartUp, TheMessageInTheDefaultColoursThenABlankScreenForThePaletteThenTheBandsPlane) {
  // Declared before the machine, which is built on it.
  WatchingClock clock;
  pc::Machine machine(clock);
  machine.keyboard.push(keystrokes::letter_a);  // one frame
  // What the screen shows and which planes take stores, each time it changes.
  std::vector<std::pair<Sight, int>> seen;
  clock.on_read = [&] {
    // Before the mode is set there is no 640 x 480 picture to compare.
    if (machine.mode != vga::mode_640x480x16) return;
    std::pair<Sight, int> now{sight(machine), machine.sequencer.map_mask()};
    // Repeats are dropped, so the list holds changes and not the number of clock reads.
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  pc::run_program(machine);
  // Map mask 0Fh stores to all four planes at once, 08h to plane 3 alone, the plane of the bands.
  std::vector<std::pair<Sight, int>> want = {
      {Sight::message_in_default_colours, 0x0F}, {Sight::blank, 0x0F}, {Sight::message_and_bands_in_the_scheme, 0x08}};
  EXPECT_EQ(seen, want);
}

struct SteadyStill : ::testing::Test {
  static constexpr std::int64_t frame = 500;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> planes;

  void SetUp() override {
    pc::run_headless(frame, frame, [&](std::int64_t, const pc::Machine& m) {
      pixels.resize(screen::pixels);
      m.scan_out(pixels.data());
      // The planes are laid end to end, so plane p starts at p * plane_bytes, as bit() expects.
      for (const std::uint8_t* plane : m.memory.planes) planes.insert(planes.end(), plane, plane + screen::plane_bytes);
    });
    // Also catches a callback that was never called; a fatal failure here keeps the test body from
    // running.
    ASSERT_EQ(pixels.size(), 640u * 480u);
  }
  bool bit(int plane, int x, int y) const {
    return planes[plane * screen::plane_bytes + y * screen::plane_row_bytes + x / 8] >> (7 - x % 8) & 1;
  }
};

TEST_F(SteadyStill, ShowsExactlyTheFourColours) {
  std::set<std::uint32_t> seen(pixels.begin(), pixels.end());
  std::set<std::uint32_t> want = {rgb8(0), rgb8(7), rgb8(8), rgb8(15)};
  EXPECT_EQ(seen, want);
}

TEST_F(SteadyStill, EachPixelShowsItsRole) {
  std::vector<std::uint8_t> bands =
      reference::steady_plane(reference::frame_phase_a(frame), reference::frame_phase_b(frame));
  for (int y = 0; y < screen::height; ++y)
    for (int x = 0; x < screen::width; ++x) {
      bool in_band = bands[y * screen::plane_row_bytes + x / 8] >> (7 - x % 8) & 1;
      const std::uint8_t* glyph =
          pc::console_font[static_cast<unsigned char>(cell_character(y / screen::cell_height, x / screen::cell_width))];
      bool ink = glyph[y % screen::cell_height] >> (7 - x % 8) & 1;
      // Ink sets planes 0 to 2 and a band sets plane 3, so ink inside a band is 7 | 8 = 15.
      int entry = (ink ? 7 : 0) | (in_band ? 8 : 0);
      // Fatal, so a wrong picture is reported once and not for up to 307,200 pixels.
      ASSERT_EQ(pixels[y * screen::width + x], rgb8(entry)) << "x " << x << " y " << y;
    }
}

TEST_F(SteadyStill, InkInExactlyTheCellsWithAVisibleCharacter) {
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 80; ++column) {
      bool ink = false;
      // Reads planes 0 to 2 and leaves out plane 3, so a band crossing an empty cell does not
      // count as ink.
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = column * 8; x < column * 8 + 8; ++x) ink |= bit(0, x, y) || bit(1, x, y) || bit(2, x, y);
      EXPECT_EQ(ink, cell_character(row, column) != ' ') << "row " << row << " column " << column;
    }
}

TEST(Redirected, MessageGoesOutWholeAndTheScreenShowsTheBandsAlone) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  std::string out;
  // Output may come in several pieces, so they are joined before the comparison.
  machine.redirected_stdout = [&](const char* bytes, std::size_t n) { out.append(bytes, n); };
  bool checked = false;
  std::int64_t retraces = 0;
  machine.on_retrace = [&](pc::Machine& m) {
    // The count goes up first, so the 300th retrace is the one checked, against the phases of
    // frame 299 counted from 0.
    if (++retraces < 300) return;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < screen::plane_bytes; ++i) ASSERT_EQ(m.memory.planes[k][i], 0) << "plane " << k;
    std::vector<std::uint8_t> want =
        reference::steady_plane(reference::frame_phase_a(299), reference::frame_phase_b(299));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), m.memory.planes[3]));
    checked = true;
    // The key press ends the program, and with it run_program below.
    m.keyboard.push(keystrokes::enter);
  };
  pc::run_program(machine);
  // Without this the test would pass even if the hook never got as far as its comparisons.
  EXPECT_TRUE(checked);
  // CR LF and 2,305 characters: 28 full rows of 80 and a last one of 65.
  EXPECT_EQ(out.size(), 2307u);
  EXPECT_EQ(out, std::string(advert::message, 2307));
}

}  // namespace
