// The finished screen: palette, message cells and the colours of a steady frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "dressing/palette.h"
#include "frontends/export/image_files.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/font/console_font.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/reference.h"

namespace {

std::uint32_t rgb8(int entry) {
  auto expand = [](int c) { return static_cast<std::uint32_t>((c << 2) | (c >> 4)); };
  return 0xFF000000 | expand(advert::palette[entry * 3]) << 16 | expand(advert::palette[entry * 3 + 1]) << 8 |
         expand(advert::palette[entry * 3 + 2]);
}

// The character that the message puts in console cell (row, column), laid
// out independently of the console: CR LF, then the text cell by cell.
char cell_character(int row, int column) {
  int index = row == 0 ? -1 : 2 + (row - 1) * screen::text_columns + column;
  return index >= 2 && index < advert::message_length ? advert::message[index] : ' ';
}

TEST(Palette, MapsColoursToThemselvesAndLoadsTheTable) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.set_mode(0x12);
  pc::Rgb6 high_entry = machine.dac.entries[20];
  {
    pc::AttachedMachine attached(machine);
    advert::set_palette();
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(machine.attribute.registers[i], i) << "attribute " << i;
  EXPECT_TRUE(machine.attribute.picture_enabled());
  EXPECT_EQ(machine.attribute.registers[0x11], 0) << "the border is left alone";
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(machine.dac.entries[i].red, advert::palette[3 * i]) << "entry " << i;
    EXPECT_EQ(machine.dac.entries[i].green, advert::palette[3 * i + 1]) << "entry " << i;
    EXPECT_EQ(machine.dac.entries[i].blue, advert::palette[3 * i + 2]) << "entry " << i;
  }
  EXPECT_EQ(machine.dac.entries[20].red, high_entry.red) << "entries above 15 are not written";
}

TEST(Palette, RolesOnScreen) {
  const struct {
    int entry, red, green, blue;
  } roles[] = {{0, 10, 0, 0}, {7, 60, 30, 30}, {8, 40, 15, 15}, {15, 0, 0, 0}};
  for (auto role : roles) {
    EXPECT_EQ(advert::palette[role.entry * 3], role.red);
    EXPECT_EQ(advert::palette[role.entry * 3 + 1], role.green);
    EXPECT_EQ(advert::palette[role.entry * 3 + 2], role.blue);
  }
}

struct SteadyStill : ::testing::Test {
  static constexpr std::int64_t frame = 500;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> planes;

  void SetUp() override {
    pc::run_headless(frame, frame, [&](std::int64_t, const pc::Machine& m) {
      pixels = exporter::screen_pixels(m);
      planes = exporter::screen_planes(m);
    });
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
      bool band = bands[y * screen::plane_row_bytes + x / 8] >> (7 - x % 8) & 1;
      const std::uint8_t* glyph =
          pc::console_font[static_cast<unsigned char>(cell_character(y / screen::cell_height, x / screen::cell_width))];
      bool ink = glyph[y % screen::cell_height] >> (7 - x % 8) & 1;
      int entry = (ink ? 7 : 0) | (band ? 8 : 0);
      ASSERT_EQ(pixels[y * screen::width + x], rgb8(entry)) << "x " << x << " y " << y;
    }
}

TEST_F(SteadyStill, InkInExactlyTheCellsWithAVisibleCharacter) {
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 80; ++column) {
      bool ink = false;
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = column * 8; x < column * 8 + 8; ++x) ink |= bit(0, x, y) || bit(1, x, y) || bit(2, x, y);
      EXPECT_EQ(ink, cell_character(row, column) != ' ') << "row " << row << " column " << column;
    }
}

TEST(Redirected, MessageGoesOutWholeAndTheScreenShowsTheBandsAlone) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  std::string out;
  machine.redirected_stdout = [&](const char* bytes, std::size_t n) { out.append(bytes, n); };
  bool checked = false;
  std::int64_t retraces = 0;
  machine.on_retrace = [&](pc::Machine& m) {
    if (++retraces < 300) return;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < screen::plane_bytes; ++i) ASSERT_EQ(m.memory.planes[k][i], 0) << "plane " << k;
    std::vector<std::uint8_t> want =
        reference::steady_plane(reference::frame_phase_a(299), reference::frame_phase_b(299));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), m.memory.planes[3]));
    checked = true;
    m.keyboard.push({0x1C, 0x0D});
  };
  pc::run_program(machine);
  EXPECT_TRUE(checked);
  EXPECT_EQ(out.size(), 2307u);
  EXPECT_EQ(out, std::string(advert::message, 2307));
}

}  // namespace
