// SPDX-License-Identifier: MIT
// The pictures the build and the README carry, against the headless screen
// they are made from: the README's still and the application icons.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/formats/png_reading.h"
#include "tests/support/export_run.h"

namespace {

// The frame that the pictures show (the build's advert_picture_frame).
constexpr std::int64_t icon_frame = ADVERT_PICTURE_FRAME;

TEST(ReadmePicture, IsTheScreenAfterThePicturesFrame) {
  png_reading::Image picture = png_reading::read(std::string(ADVERT_SOURCE_DIR) + "/docs/advert.png");
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_TRUE(picture.pixels == export_run::stills({icon_frame})[0])
      << "docs/advert.png is out of date: advert-export --frame " << icon_frame << " -o docs/advert.png";
}

// Icons whose side divides the 960-pixel square of the frame at scale 2:
// each icon pixel is the rounded mean of its block of the picture's pixels.
TEST(Icons, EachPixelIsTheMeanOfItsSquareOfTheFrame) {
  const std::vector<std::uint32_t> picture = export_run::upscaled(export_run::stills({icon_frame})[0], 640, 2);
  constexpr int width = 1280, side = 960, left = 160;  // the centred square of the picture
  for (int size : {16, 24, 32, 48, 64}) {
    SCOPED_TRACE(size);
    png_reading::Image icon = png_reading::read(std::string(ADVERT_ICONS_DIR) + "/" + std::to_string(size) + "x" +
                                                std::to_string(size) + "/advert.png");
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const int block = side / size;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        std::uint32_t expected = 0xFF000000;
        for (int shift : {16, 8, 0}) {
          std::uint64_t sum = 0;
          for (int sy = y * block; sy < (y + 1) * block; ++sy)
            for (int sx = x * block; sx < (x + 1) * block; ++sx) sum += picture[sy * width + left + sx] >> shift & 0xFF;
          const std::uint64_t count = std::uint64_t(block) * block;
          expected |= std::uint32_t((2 * sum + count) / (2 * count)) << shift;
        }
        wrong += icon.at(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << "pixels of the " << size << "x" << size << " icon differ";
  }
}

}  // namespace
