// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/gif.h"
#include "tests/support/gif_reading.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Writes small 16-colour screens to a GIF, reads the file back and compares each composited canvas
// with the pixels of its screen. Most tests go through the fixture's write(), which also fixes the
// delay, and then check frame rectangles, colour tables and transparency. The last two drive the
// writer directly, because they cover a failed open and a missing finish().
constexpr int width = 16;
constexpr int height = 8;

pc::ColourTable ramp(std::uint32_t tint) {
  pc::ColourTable table;
  // Greys with the tint XORed in, which keeps the 16 colours distinct and leaves the alpha byte
  // FF: v = 5 with tint 0x00FF00 gives 0x555555 ^ 0x00FF00, so 0xFF55AA55.
  for (int v = 0; v < 16; ++v) table[v] = 0xFF000000u | (static_cast<std::uint32_t>(v) * 0x111111u ^ tint);
  return table;
}

struct Screen {
  std::vector<std::uint8_t> values = std::vector<std::uint8_t>(width * height, 0);
  pc::ColourTable colours = ramp(0);

  std::vector<std::uint32_t> pixels(int scale = 1) const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * scale * height * scale);
    // Integer division turns each value into a block of scale by scale pixels: at scale 3, pixel
    // (7, 4) shows the value at (2, 1).
    for (int y = 0; y < height * scale; ++y)
      for (int x = 0; x < width * scale; ++x)
        out[static_cast<std::size_t>(y) * width * scale + x] = colours[values[(y / scale) * width + x / scale]];
    return out;
  }
  void set(int x, int y, std::uint8_t value) { values[y * width + x] = value; }
};

class GifWriterTest : public ::testing::Test {
 protected:
  // Writes the screens, each standing 3 hundredths, and reads the file back.
  gif_reading::Animation write(const std::vector<Screen>& screens, int scale = 1) {
    const std::string path = (dir / "out.gif").string();
    {
      formats::GifWriter gif(path, width, height, scale);
      for (const Screen& screen : screens) gif.add_frame(screen.values.data(), screen.colours, 3);
      gif.finish();
    }
    std::set<int> all;
    for (int i = 0; i < static_cast<int>(screens.size()); ++i) all.insert(i);
    return gif_reading::read(path, all);
  }

  ScratchFolder scratch{"gif_writer"};
  // Initialised from scratch, so it must stay declared after it.
  fs::path dir{scratch.path};
};

TEST_F(GifWriterTest, LaterFramesCarryOnlyTheRectangleThatChanged) {
  Screen first;
  Screen second = first;
  second.set(2, 1, 7);
  second.set(5, 2, 8);
  const gif_reading::Animation gif = write({first, second});

  EXPECT_EQ(gif.width, width);
  EXPECT_EQ(gif.height, height);
  EXPECT_EQ(gif.global_colours, 16);
  EXPECT_TRUE(gif.has_netscape_loop);
  EXPECT_EQ(gif.loop_count, 0);
  ASSERT_EQ(gif.frames.size(), 2u);
  const gif_reading::Frame& whole = gif.frames[0];
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.width, width);
  EXPECT_EQ(whole.height, height);
  EXPECT_EQ(whole.transparent, NO_TRANSPARENT_COLOR);
  const gif_reading::Frame& change = gif.frames[1];
  // The box around (2, 1) and (5, 2): columns 2 to 5 and rows 1 to 2, so 4 by 2.
  EXPECT_EQ(change.left, 2);
  EXPECT_EQ(change.top, 1);
  EXPECT_EQ(change.width, 4);
  EXPECT_EQ(change.height, 2);
  EXPECT_NE(change.transparent, NO_TRANSPARENT_COLOR);
  // A transparent index equal to a drawn value would hide that pixel and let the old one show
  // through.
  EXPECT_NE(change.transparent, 7);
  EXPECT_NE(change.transparent, 8);
  for (const gif_reading::Frame& frame : gif.frames) {
    EXPECT_TRUE(frame.has_control);
    // A partial frame relies on the previous picture staying on the canvas.
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
    EXPECT_EQ(frame.delay_cs, 3);
    EXPECT_FALSE(frame.local_colours);
  }
  EXPECT_EQ(gif.canvas(0), first.pixels());
  EXPECT_EQ(gif.canvas(1), second.pixels());
}

TEST_F(GifWriterTest, AScreenWithOtherColoursCarriesItsOwnTable) {
  Screen first;
  // Each of the 16 values appears on a diagonal over a ground of 0; value 5 stands at (5, 5)
  // alone.
  for (int x = 0; x < width; ++x) first.set(x, x % height, static_cast<std::uint8_t>(x));
  Screen recoloured = first;
  // The values stay the same, so the change can be found only by comparing colours.
  recoloured.colours = ramp(0x00FF00);
  Screen one_colour_differs = first;
  one_colour_differs.colours[5] = 0xFF123456;
  // Has the first screen's colours again, hence no local table is expected for it.
  Screen back = first;
  back.set(0, 7, 9);
  const gif_reading::Animation gif = write({first, recoloured, back, one_colour_differs});

  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_FALSE(gif.frames[0].local_colours);
  EXPECT_TRUE(gif.frames[1].local_colours);
  EXPECT_EQ(gif.frames[1].width, width) << "every pixel changed colour";
  EXPECT_EQ(gif.frames[1].height, height);
  EXPECT_FALSE(gif.frames[2].local_colours);
  EXPECT_TRUE(gif.frames[3].local_colours);
  // Only the pixel of value 5, at (5, 5), shows a new colour, and the one at (0, 7) goes back.
  EXPECT_EQ(gif.frames[3].left, 0);
  EXPECT_EQ(gif.frames[3].top, 5);
  EXPECT_EQ(gif.frames[3].width, 6);
  EXPECT_EQ(gif.frames[3].height, 3);
  EXPECT_EQ(gif.canvas(0), first.pixels());
  EXPECT_EQ(gif.canvas(1), recoloured.pixels());
  EXPECT_EQ(gif.canvas(2), back.pixels());
  EXPECT_EQ(gif.canvas(3), one_colour_differs.pixels());
}

TEST_F(GifWriterTest, AnUnchangedScreenStillTakesItsTime) {
  Screen first;
  first.set(3, 3, 15);
  const gif_reading::Animation gif = write({first, first, first});
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.total_delay_cs(), 9);
  for (int i = 1; i < 3; ++i) {
    // Nothing changed, yet a frame is needed to carry the delay; one pixel is enough.
    EXPECT_EQ(gif.frames[i].width * gif.frames[i].height, 1);
    EXPECT_EQ(gif.canvas(i), first.pixels());
  }
}

TEST_F(GifWriterTest, ChangesUsingAllSixteenValuesAreDrawnWithoutTransparency) {
  Screen first, second;
  for (int v = 0; v < 16; ++v) {
    // Every one of these 16 pixels changes, from (v + 1) % 16 to v, so the second frame draws all
    // the values and no index of the 16 is left to mean transparent.
    first.set(v, 2 + v % 2, static_cast<std::uint8_t>((v + 1) % 16));
    second.set(v, 2 + v % 2, static_cast<std::uint8_t>(v));
  }
  const gif_reading::Animation gif = write({first, second});
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(gif.canvas(1), second.pixels());
}

TEST_F(GifWriterTest, EveryCompositeEqualsItsScreen) {
  // A long run of scattered changes and palette switches.
  std::vector<Screen> screens(1);
  std::uint32_t seed = 12345;
  // The comma makes the lambda return the upper half of the new seed, since the low bits of such a
  // generator repeat quickly. Unsigned arithmetic wraps harmlessly.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const pc::ColourTable tables[] = {ramp(0), ramp(0x800000), ramp(0x000080)};
  for (int i = 1; i < 40; ++i) {
    Screen screen = screens.back();
    // Zero to five changes; with none, the screen may repeat the one before.
    for (int k = static_cast<int>(next() % 6); k > 0; --k)
      screen.set(static_cast<int>(next() % width), static_cast<int>(next() % height), next() % 16);
    // May pick the table already in use, so a switch need not change anything.
    if (i % 7 == 0) screen.colours = tables[next() % 3];
    screens.push_back(screen);
  }
  for (int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    const gif_reading::Animation gif = write(screens, scale);
    ASSERT_EQ(gif.frames.size(), screens.size());
    EXPECT_EQ(gif.width, width * scale);
    EXPECT_EQ(gif.height, height * scale);
    for (std::size_t i = 0; i < screens.size(); ++i) {
      EXPECT_EQ(gif.canvas(static_cast<int>(i)), screens[i].pixels(scale)) << "frame " << i;
      // Rectangles must start and end on whole blocks: at scale 3, a change in column 2 starts at
      // 6.
      EXPECT_EQ(gif.frames[i].left % scale, 0);
      EXPECT_EQ(gif.frames[i].width % scale, 0);
    }
  }
}

TEST_F(GifWriterTest, AFileThatCannotBeWrittenIsReportedByName) {
  // The folder "missing" is never created, so the constructor itself is expected to throw.
  const std::string path = (dir / "missing" / "out.gif").string();
  try {
    formats::GifWriter gif(path, width, height, 1);
    FAIL() << "no error";
  } catch (const atomic_file::WriteError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
  }
}

TEST_F(GifWriterTest, AnUnfinishedFileLeavesNothingBehind) {
  {
    formats::GifWriter gif((dir / "out.gif").string(), width, height, 1);
    Screen screen;
    gif.add_frame(screen.values.data(), screen.colours, 3);
  }
  // The writer was destroyed without finish(); an empty folder rules out a temporary file as well
  // as out.gif.
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
