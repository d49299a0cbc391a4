// SPDX-License-Identifier: MIT
// advert-export's videos read back with libavformat and libavcodec: every
// frame at 60000/1001 frames a second, the pictures of the stills, exactly
// where the output is lossless and within a stated error where it is not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/export_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/video_reading.h"

namespace {

namespace fs = std::filesystem;
using export_run::run_export;
using export_run::stills;
using export_run::upscaled;

// The lossy videos, compared in RGB with the stills they stand for.
constexpr double least_psnr_db = 38;
// At scale 1 one chroma sample stands for 2 x 2 screen pixels: the red
// edges lose half their colour.
constexpr double least_psnr_scale_1_db = 26;
// At scale 3 every third chroma sample straddles two screen pixels.
constexpr double least_psnr_odd_scale_db = 30;

constexpr std::int64_t refresh_numerator = 1001, refresh_denominator = 60000;

// Frame n's time, in seconds as an exact fraction n * 1001/60000, against a
// time of `ticks` in `base`: true when they are equal.
bool at_refresh(std::int64_t ticks, AVRational base, std::int64_t n) {
  return ticks * base.num * refresh_denominator == n * refresh_numerator * base.den;
}

class VideoExport : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Exports `args` into `name` and reads it back, keeping the pictures of `keep`.
  video_reading::Video exported(std::vector<std::string> args, const std::string& name, const std::set<int>& keep) {
    args.insert(args.end(), {"-o", path(name)});
    command_run::Outcome run = run_export(args, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_regular_file(path(name)));
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "temporary left behind";
    return video_reading::read(path(name), keep);
  }
  ScratchFolder scratch{"video_export"};
  fs::path dir = scratch.path;
};

// The one full loop: 34.17 s of H.264, at scale 1 to keep the test short
// (the default scale and its quality are checked on a shorter range below).
TEST_F(VideoExport, LoopIsEveryFrameOfOnePeriodAtTheTrueRate) {
  constexpr int middle = 1024, last = 2047;
  const video_reading::Video video = exported({"--loop", "--scale", "1"}, "loop.mp4", {0, middle, last});
  EXPECT_EQ(video.codec, "h264");
  EXPECT_EQ(video.pixel_format, "yuv420p");
  EXPECT_EQ(video.width, 640);
  EXPECT_EQ(video.height, 480);
  EXPECT_EQ(av_cmp_q(video.frame_rate, AVRational{60000, 1001}), 0);
  EXPECT_EQ(av_cmp_q(video.average_rate, AVRational{60000, 1001}), 0);
  ASSERT_EQ(video.times.size(), 2048u);
  for (std::size_t n = 0; n < video.times.size(); ++n)
    ASSERT_TRUE(at_refresh(video.times[n] - video.times[0], video.time_base, static_cast<std::int64_t>(n))) << n;
  EXPECT_TRUE(at_refresh(video.times[0], video.time_base, 0)) << "starts at once";
  EXPECT_TRUE(at_refresh(video.duration, video.time_base, 2048)) << "34.1675 s, the last frame one refresh long";
  EXPECT_EQ(video.keyframes.front(), 0);

  const auto screens = stills({220, 220 + middle, 220 + last, 2268});
  EXPECT_GE(video_reading::psnr(video.picture(0), screens[0]), least_psnr_scale_1_db);
  EXPECT_GE(video_reading::psnr(video.picture(middle), screens[1]), least_psnr_scale_1_db);
  EXPECT_GE(video_reading::psnr(video.picture(last), screens[2]), least_psnr_scale_1_db);
  // What would follow the last frame is the first: <video loop> shows no jump.
  EXPECT_EQ(screens[3], screens[0]);
}

struct LosslessCase {
  const char* name;
  const char* file;
  int scale;
  const char* codec;
};
void PrintTo(const LosslessCase& c, std::ostream* os) { *os << c.name; }

class LosslessVideo : public VideoExport, public ::testing::WithParamInterface<LosslessCase> {};

// Frames 200-259 run into the loop's start and show the bands settling.
TEST_P(LosslessVideo, ShowsTheStillsPixelForPixel) {
  const LosslessCase& c = GetParam();
  const video_reading::Video video =
      exported({"--frames", "200-259", "--lossless", "--scale", std::to_string(c.scale)}, c.file, {0, 30, 59});
  EXPECT_EQ(video.codec, c.codec);
  EXPECT_EQ(video.width, 640 * c.scale);
  EXPECT_EQ(video.height, 480 * c.scale);
  ASSERT_EQ(video.times.size(), 60u);
  const auto screens = stills({200, 230, 259});
  EXPECT_TRUE(video.picture(0) == upscaled(screens[0], 640, c.scale)) << "first frame";
  EXPECT_TRUE(video.picture(30) == upscaled(screens[1], 640, c.scale)) << "middle frame";
  EXPECT_TRUE(video.picture(59) == upscaled(screens[2], 640, c.scale)) << "last frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, LosslessVideo,
                         ::testing::Values(LosslessCase{"H264Rgb", "frames.mp4", 1, "h264"},
                                           LosslessCase{"H264RgbScale2", "frames.mp4", 2, "h264"},
                                           LosslessCase{"Ffv1", "frames.mkv", 1, "ffv1"},
                                           LosslessCase{"Ffv1Scale2", "frames.mkv", 2, "ffv1"}),
                         [](const ::testing::TestParamInfo<LosslessCase>& test) { return test.param.name; });

struct LossyCase {
  const char* name;
  const char* file;
  int scale;  // 0: the default
  const char* codec;
  double least_psnr_db;
};
void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }

class LossyVideo : public VideoExport, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyVideo, StaysCloseToTheStills) {
  const LossyCase& c = GetParam();
  std::vector<std::string> args{"--frames", "1000-1119"};
  if (c.scale) args.insert(args.end(), {"--scale", std::to_string(c.scale)});
  const video_reading::Video video = exported(args, c.file, {0, 60, 119});
  const int scale = c.scale ? c.scale : 2;  // video's default
  EXPECT_EQ(video.codec, c.codec);
  EXPECT_EQ(video.pixel_format, "yuv420p");
  EXPECT_EQ(video.width, 640 * scale);
  EXPECT_EQ(video.colour_space, AVCOL_SPC_BT709);
  EXPECT_EQ(video.colour_range, AVCOL_RANGE_MPEG);
  ASSERT_EQ(video.times.size(), 120u);
  const auto screens = stills({1000, 1060, 1119});
  EXPECT_GE(video_reading::psnr(video.picture(0), upscaled(screens[0], 640, scale)), c.least_psnr_db);
  EXPECT_GE(video_reading::psnr(video.picture(60), upscaled(screens[1], 640, scale)), c.least_psnr_db);
  EXPECT_GE(video_reading::psnr(video.picture(119), upscaled(screens[2], 640, scale)), c.least_psnr_db);
}

INSTANTIATE_TEST_SUITE_P(Cases, LossyVideo,
                         ::testing::Values(LossyCase{"H264", "frames.mp4", 0, "h264", least_psnr_db},
                                           LossyCase{"H264Scale1", "frames.mp4", 1, "h264", least_psnr_scale_1_db},
                                           LossyCase{"H264Scale3", "frames.mp4", 3, "h264", least_psnr_odd_scale_db},
                                           LossyCase{"Vp9", "frames.webm", 0, "vp9", least_psnr_db}),
                         [](const ::testing::TestParamInfo<LossyCase>& test) { return test.param.name; });

// Raw YUV4MPEG2: a header, then every frame whole, in the MP4's colours; the
// format has no field for the colour matrix, so the reader is told BT.709.
TEST_F(VideoExport, Y4mIsEveryFrameRawInTheVideosColours) {
  const std::string file = path("frames.y4m");
  command_run::Outcome run = run_export({"--frames", "1000-1119", "-o", file}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = command_run::slurp(file);
  const std::string header = "YUV4MPEG2 W1280 H960 F60000:1001 Ip A1:1 C420 XCOLORRANGE=LIMITED\n";
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  const std::string frame_header = "FRAME\n";
  const std::size_t picture = 1280 * 960 * 3 / 2;
  ASSERT_EQ(bytes.size(), header.size() + 120 * (frame_header.size() + picture));
  for (std::size_t n = 0; n < 120; ++n)
    ASSERT_EQ(bytes.substr(header.size() + n * (frame_header.size() + picture), frame_header.size()), frame_header)
        << n;

  const video_reading::Video video = video_reading::read(file, {0, 60, 119}, AVCOL_SPC_BT709);
  EXPECT_EQ(video.codec, "rawvideo");
  EXPECT_EQ(video.pixel_format, "yuv420p");
  EXPECT_EQ(video.width, 1280);
  EXPECT_EQ(video.height, 960);
  EXPECT_EQ(video.colour_range, AVCOL_RANGE_MPEG);
  EXPECT_EQ(av_cmp_q(video.frame_rate, AVRational{60000, 1001}), 0);
  ASSERT_EQ(video.times.size(), 120u);
  const auto screens = stills({1000, 1060, 1119});
  EXPECT_GE(video_reading::psnr(video.picture(0), upscaled(screens[0], 640, 2)), least_psnr_db);
  EXPECT_GE(video_reading::psnr(video.picture(60), upscaled(screens[1], 640, 2)), least_psnr_db);
  EXPECT_GE(video_reading::psnr(video.picture(119), upscaled(screens[2], 640, 2)), least_psnr_db);
}

// Matroska and WebM count time in milliseconds: frame n stands at
// n * 1001/60 ms rounded, never off by more than half a millisecond.
TEST_F(VideoExport, MatroskaTimesAreTheRefreshesToTheMillisecond) {
  for (const char* file : {"frames.webm", "frames.mkv"}) {
    std::vector<std::string> args{"--frames", "300-419", "--scale", "1"};
    if (std::string(file) == "frames.mkv") args.push_back("--lossless");
    const video_reading::Video video = exported(args, file, {});
    ASSERT_EQ(video.times.size(), 120u) << file;
    const AVRational base = video.time_base;
    for (std::size_t n = 0; n < video.times.size(); ++n) {
      // |time - n * 1001/60000 s| <= 1/2000 s, in whole numbers.
      const std::int64_t off =
          video.times[n] * base.num * refresh_denominator - static_cast<std::int64_t>(n) * refresh_numerator * base.den;
      EXPECT_LE(2000 * std::abs(off), base.den * refresh_denominator) << file << " frame " << n;
    }
    EXPECT_NEAR(av_q2d(video.average_rate), 60000.0 / 1001, 1e-4) << file;
  }
}

}  // namespace
