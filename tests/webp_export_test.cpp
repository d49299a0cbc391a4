// SPDX-License-Identifier: MIT
// advert-export's animated WebP read back with libwebp's demuxer and
// animation decoder: the GIF's frames and delays, without loss, forever.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/export_run.h"
#include "tests/support/gif_reading.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/webp_reading.h"

namespace {

namespace fs = std::filesystem;

// Exports each range twice, as WebP and as GIF, and takes the GIF as the reference for frame
// count, delays and pixels.
TEST(WebpExport, TheGifsFramesAndDelaysWithoutLossForever) {
  ScratchFolder scratch("webp_export");
  const fs::path dir = scratch.path;
  // From start-up into the loop, an odd count: the last frame stands longer.
  for (const char* range : {"0-300", "2200-2400"}) {
    ASSERT_EQ(export_run::run_export({"--frames", range, "-o", (dir / "a.webp").string()}, dir).status, 0);
    ASSERT_EQ(export_run::run_export({"--frames", range, "-o", (dir / "a.gif").string()}, dir).status, 0);
    const webp_reading::Animation webp = webp_reading::read((dir / "a.webp").string());
    // Two refreshes make a frame, so the 301 refreshes of 0-300 give 150 frames, 0 to 149, the odd
    // refresh going to the last; 2200-2400 gives 100.
    std::set<int> all;
    for (int i = 0; i < 150; ++i) all.insert(i);
    const gif_reading::Animation gif = gif_reading::read((dir / "a.gif").string(), all);
    EXPECT_EQ(webp.width, 640);
    EXPECT_EQ(webp.height, 480);
    EXPECT_EQ(webp.loop_count, 0) << "forever";
    // The loop below indexes all three vectors by the GIF's count, so a mismatch must end the test
    // here.
    ASSERT_EQ(webp.durations_ms.size(), gif.frames.size()) << range;
    ASSERT_EQ(webp.canvases.size(), gif.frames.size()) << range;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
      // GIF delays are in hundredths of a second, WebP durations in milliseconds: 3 becomes 30.
      EXPECT_EQ(webp.durations_ms[i], 10 * gif.frames[i].delay_cs) << range << " frame " << i;
      EXPECT_TRUE(webp.canvases[i] == gif.canvas(static_cast<int>(i))) << range << " frame " << i;
    }
    EXPECT_LT(fs::file_size(dir / "a.webp"), fs::file_size(dir / "a.gif"));
  }
}

TEST(WebpExport, ScaleDrawsEachPixelAsASquare) {
  ScratchFolder scratch("webp_scale");
  const fs::path dir = scratch.path;
  ASSERT_EQ(
      export_run::run_export({"--frames", "500-505", "--scale", "3", "-o", (dir / "a.webp").string()}, dir).status, 0);
  const webp_reading::Animation webp = webp_reading::read((dir / "a.webp").string());
  // Six refreshes at two a frame make three canvases, starting at 500, 502 and 504; the first and
  // last are compared below.
  ASSERT_EQ(webp.canvases.size(), 3u);
  EXPECT_EQ(webp.width, 1920);
  const auto screens = export_run::stills({500, 504});
  // Vector equality includes the pixel count, so a wrong height fails here too, though only the
  // width is checked by itself.
  EXPECT_TRUE(webp.canvases[0] == export_run::upscaled(screens[0], 640, 3));
  EXPECT_TRUE(webp.canvases[2] == export_run::upscaled(screens[1], 640, 3));
}

}  // namespace
