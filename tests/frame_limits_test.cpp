// SPDX-License-Identifier: MIT
// How many frames one range may hold in each format: up to where the file's
// counts and times, or the arithmetic that works them out, end, and no
// further. The limits are worked out here from the formats' own terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/cli/command_line.h"
#include "frontends/export/options.h"

namespace {

exporter::ExportOptions parse(const std::vector<std::string>& args) {
  std::vector<std::string> words{"advert-export"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return exporter::parse_options(static_cast<int>(words.size()), argv.data());
}

struct LimitCase {
  const char* name;
  std::vector<std::string> format;  // the options that choose it
  std::int64_t most;                // frames
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// --frames A-B for `count` frames from `first`.
std::string range(std::int64_t first, std::int64_t count) {
  return std::to_string(first) + "-" + std::to_string(first + count - 1);
}

class FrameLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FrameLimits, TakesTheMostFramesAndRefusesOneMore) {
  const LimitCase& c = GetParam();
  for (std::int64_t first : {std::int64_t{0}, std::int64_t{1000}}) {
    SCOPED_TRACE(first);
    std::vector<std::string> args = c.format;
    args.insert(args.end(), {"--frames", range(first, c.most)});
    const exporter::ExportOptions options = parse(args);
    EXPECT_EQ(options.first, first);
    EXPECT_EQ(options.last - options.first + 1, c.most);

    args = c.format;
    args.insert(args.end(), {"--frames", range(first, c.most + 1)});
    try {
      parse(args);
      ADD_FAILURE() << "took " << c.most + 1 << " frames";
    } catch (const cli::UsageError& error) {
      const std::string output = c.format.back().substr(c.format.back().rfind('.'));
      EXPECT_EQ(std::string(error.what()), "--frames " + range(first, c.most + 1) + " is " +
                                               std::to_string(c.most + 1) + " frames: a " + output +
                                               " output takes at most " + std::to_string(c.most));
    }
  }
}

// GIF and WebP delays come from the range's running time in hundredths of a
// second, round(n x 1001/600), worked out as (2 x 1001 n + 600) / 1200 in 64
// bits: the most n with 2002 n + 600 <= 2^63 - 1. WebP gives each frame's
// start in milliseconds as an int: the most n with 10 round(n x 1001/600) <=
// 2^31 - 1 (2,147,483,640 ms; one more frame ends at 2,147,483,650). MP4:
// libavformat counts a track's frames in an int. Matroska and WebM: frame n
// ends at round(n x 1001/60) ms, which must fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(Formats, FrameLimits,
                         ::testing::Values(LimitCase{"Gif", {"-o", "x.gif"}, 4'607'078'939'487'899},
                                           LimitCase{"Webp", {"-o", "x.webp"}, 128'720'298},
                                           LimitCase{"Mp4", {"-o", "x.mp4"}, 2'147'483'647},
                                           LimitCase{"Mp4Lossless", {"--lossless", "-o", "x.mp4"}, 2'147'483'647},
                                           LimitCase{"Webm", {"-o", "x.webm"}, 552'849'472'738'548'000},
                                           LimitCase{"Mkv", {"--lossless", "-o", "x.mkv"}, 552'849'472'738'548'000}),
                         [](const ::testing::TestParamInfo<LimitCase>& test) { return test.param.name; });

// Raw video and numbered pictures count no time: any range that --frames takes.
TEST(FrameLimits, RawVideoAndNumberedPicturesTakeAnyRange) {
  for (const char* output : {"x.y4m", "f%04d.png"}) {
    SCOPED_TRACE(output);
    const exporter::ExportOptions options = parse({"--frames", "0-999999999999999999", "-o", output});
    EXPECT_EQ(options.last, 999'999'999'999'999'999);
  }
}

}  // namespace
