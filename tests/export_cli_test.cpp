// SPDX-License-Identifier: MIT
// advert-export as its users run it: the built program, its files read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "frontends/formats/png_reading.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "tests/support/command_run.h"
#include "tests/support/cp437_text.h"
#include "tests/support/export_run.h"
#include "tests/support/gif_reading.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using ExportRun = command_run::Outcome;

using export_run::run_export;
using export_run::stills;

// Every pixel of `big` is the pixel of `small` at (x / scale, y / scale).
::testing::AssertionResult is_upscaled(const std::vector<std::uint32_t>& big, int big_width,
                                       const std::vector<std::uint32_t>& small, int small_width, int scale) {
  // Equal widths and areas to scale imply the heights are to scale as well, and they keep every
  // index into `small` within bounds below.
  if (big_width != small_width * scale || big.size() != small.size() * scale * scale)
    return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < big.size(); ++i) {
    const std::size_t x = i % big_width, y = i / big_width;
    // The division drops the remainder before the multiplication. At scale 2 and a big width of
    // 1280, i = 1283 is pixel (3, 1), which must equal small pixel (1, 0), index 1.
    if (big[i] != small[y / scale * small_width + x / scale])
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
  }
  return ::testing::AssertionSuccess();
}

// The loop is written once and looked at by each test.
class LoopExport : public ::testing::Test {
 protected:
  static constexpr int middle = 512;  // frame 220 + 2 x 512 = 1244
  static constexpr int last = 1023;   // frame 2266

  // Runs once before the suite's first test. The order matters: the folder gives the path, the
  // path is needed by the export, and the GIF is read only if the export succeeded. The three
  // pictures asked for are the ones the tests look at; a canvas is 640 * 480 * 4 = 1,228,800
  // bytes, so all 1,024 would take about 1.26 GB.
  static void SetUpTestSuite() {
    scratch = new ScratchFolder("loop_export");
    dir = new fs::path(scratch->path);
    run = new ExportRun(run_export({"--loop", "-o", (*dir / "loop.gif").string()}, *dir));
    if (run->status == 0)
      gif = new gif_reading::Animation(gif_reading::read((*dir / "loop.gif").string(), {0, middle, last}));
  }
  // Deletes in the reverse order of creation, the folder last. After a failed export gif is null,
  // and deleting null does nothing.
  static void TearDownTestSuite() {
    delete gif;
    delete run;
    delete dir;
    delete scratch;
  }
  // A failed export is reported here with its error text, and the fatal checks keep the test
  // bodies from using a null gif.
  void SetUp() override {
    ASSERT_EQ(run->status, 0) << run->err;
    ASSERT_NE(gif, nullptr);
  }

  static ScratchFolder* scratch;
  static fs::path* dir;
  static ExportRun* run;
  static gif_reading::Animation* gif;
};
// Static members need a definition outside the class. These start as null, which is how SetUp can
// tell that no GIF was read.
ScratchFolder* LoopExport::scratch;
fs::path* LoopExport::dir;
ExportRun* LoopExport::run;
gif_reading::Animation* LoopExport::gif;

// ctest runs each test in a process of its own, so the loop's checks are
// two tests rather than many, each writing the loop once.
TEST_F(LoopExport, RepeatsForeverAtTheDisplaysSpeed) {
  EXPECT_EQ(run->err, "") << "no progress bar when standard error is not a terminal";
  EXPECT_EQ(run->out, "");
  EXPECT_TRUE(gif->has_netscape_loop);
  EXPECT_EQ(gif->loop_count, 0) << "0 = forever";
  EXPECT_EQ(gif->width, screen::width);
  EXPECT_EQ(gif->height, screen::height);
  // 2,048 frames make a period and the file takes every second one, so 1,024 pictures.
  EXPECT_EQ(gif->frames.size(), 1024u) << "every other frame of one period";
  for (std::size_t i = 0; i < gif->frames.size(); ++i)
    EXPECT_GE(gif->frames[i].delay_cs, 2) << "browsers slow frame " << i << " down";
  // GIF delays are whole hundredths of a second, but two frames last about 3.34. No single delay
  // would do: 3 throughout gives 3072 and 4 gives 4096, both outside the 1% allowed, about 34. The
  // delays must therefore vary so that their sum keeps to the display's speed.
  const double display_cs = 2048 / (60000.0 / 1001) * 100;  // 3416.85
  EXPECT_NEAR(gif->total_delay_cs(), display_cs, display_cs / 100);
  // One global table, and each later frame laid over what stands.
  EXPECT_EQ(gif->global_colours, 16);
  for (std::size_t i = 0; i < gif->frames.size(); ++i) {
    const gif_reading::Frame& frame = gif->frames[i];
    EXPECT_FALSE(frame.local_colours) << i;
    // Leaving the old picture in place is what lets a later frame draw just the pixels that change
    // and mark the others transparent.
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT) << i;
    // The first frame has nothing beneath it to show through, so it need not have a transparent
    // colour.
    if (i > 0) {
      EXPECT_NE(frame.transparent, NO_TRANSPARENT_COLOR) << i;
    }
  }
}

TEST_F(LoopExport, ShowsTheStillsItStandsForAndJoinsWithoutAJump) {
  // These are frames 220, 1244, 2266 and 2268. Picture i of the loop is frame 220 + 2 * i, so 2268
  // would be picture 1024, one step past the end.
  const auto screens = stills({220, 220 + 2 * middle, 220 + 2 * last, 2268});
  EXPECT_EQ(gif->canvas(0), screens[0]);
  EXPECT_EQ(gif->canvas(middle), screens[1]);
  EXPECT_EQ(gif->canvas(last), screens[2]);
  // The frame that would follow the last one shown is the first one shown.
  EXPECT_EQ(screens[3], screens[0]);
}

class ExportCli : public ::testing::Test {
 protected:
  // Gives the full path of a file in the test's own folder, as text for a command line.
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Must stay above dir: members are initialised in the order they are declared, and dir takes its
  // path from scratch.
  ScratchFolder scratch{"export_cli"};
  fs::path dir{scratch.path};
};

TEST_F(ExportCli, ScaleTwoDoublesEveryPixelOfAStill) {
  ASSERT_EQ(run_export({"--frame", "300", "-o", path("one.png")}, dir).status, 0);
  ExportRun scaled = run_export({"--frame", "300", "--scale", "2", "-o", path("two.png")}, dir);
  ASSERT_EQ(scaled.status, 0) << scaled.err;
  const png_reading::Image one = png_reading::read(path("one.png"));
  const png_reading::Image two = png_reading::read(path("two.png"));
  // Ties the unscaled picture to the emulator's own frame, so the doubling check below compares
  // with a picture known to be right.
  EXPECT_EQ(one.pixels, stills({300})[0]);
  EXPECT_EQ(two.width, 1280);
  EXPECT_EQ(two.height, 960);
  EXPECT_TRUE(is_upscaled(two.pixels, two.width, one.pixels, one.width, 2));
}

TEST_F(ExportCli, ScaleTwoDoublesEveryPixelOfAnAnimation) {
  ASSERT_EQ(run_export({"--frames", "300-309", "-o", path("one.gif")}, dir).status, 0);
  ASSERT_EQ(run_export({"--frames", "300-309", "--scale", "2", "-o", path("two.gif")}, dir).status, 0);
  ASSERT_EQ(run_export({"--frame", "308", "--scale", "2", "-o", path("308.png")}, dir).status, 0);
  // The range has ten frames, 300 to 309, and an animation takes every second one: 300, 302, 304,
  // 306 and 308, five pictures numbered 0 to 4.
  const std::set<int> all = {0, 1, 2, 3, 4};
  const gif_reading::Animation one = gif_reading::read(path("one.gif"), all);
  const gif_reading::Animation two = gif_reading::read(path("two.gif"), all);
  ASSERT_EQ(one.frames.size(), 5u);
  ASSERT_EQ(two.frames.size(), 5u);
  EXPECT_EQ(two.width, 1280);
  EXPECT_EQ(two.height, 960);
  for (int i : all) {
    EXPECT_TRUE(is_upscaled(two.canvas(i), two.width, one.canvas(i), one.width, 2)) << "frame " << i;
    // Scaling must change the size and leave the timing alone.
    EXPECT_EQ(two.frames[i].delay_cs, one.frames[i].delay_cs);
  }
  // Picture 4 is frame 308, so the GIF and a PNG of that frame, both at scale 2, must agree pixel
  // for pixel.
  EXPECT_EQ(two.canvas(4), png_reading::read(path("308.png")).pixels);
}

TEST_F(ExportCli, AnyRangePlaysAtTrueSpeed) {
  // 301 frames from start-up on, where the picture is still settling.
  ExportRun run = run_export({"--frames", "0-300", "-o", path("start.gif")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The -1 asks for the last picture, which is looked at below as number 149.
  const gif_reading::Animation gif = gif_reading::read(path("start.gif"), {0, -1});
  EXPECT_TRUE(gif.has_netscape_loop);
  EXPECT_EQ(gif.loop_count, 0);
  // Pictures are frames 0, 2 and so on up to 298. The range has an odd number of frames, and the
  // one left over, 300, gets no picture of its own.
  EXPECT_EQ(gif.frames.size(), 150u);
  for (const gif_reading::Frame& frame : gif.frames) EXPECT_GE(frame.delay_cs, 2);
  // The time is that of all 301 frames, about 502 hundredths, and not just of the 300 that pair
  // up.
  const double display_cs = 301 / (60000.0 / 1001) * 100;
  EXPECT_NEAR(gif.total_delay_cs(), display_cs, display_cs / 100);
  const auto screens = stills({0, 298});
  EXPECT_EQ(gif.canvas(0), screens[0]);
  EXPECT_EQ(gif.canvas(149), screens[1]);
}

TEST_F(ExportCli, HelpListsTheOptions) {
  ExportRun run = run_export({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  // Help that was asked for goes to standard output with status 0, while usage errors go to
  // standard error with status 2.
  EXPECT_EQ(run.err, "");
  for (const char* option : {"--frame N", "--frames A-B", "--loop", "--scale K", "--lossless", "-o FILE", "--version",
                             ".gif", ".png", "%04d.png", ".webp", ".mp4", ".webm", ".mkv", ".planes", ".txt"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(ExportCli, HelpListsTheLongAndShortNames) {
  ExportRun run = run_export({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--output FILE", "-h, --help"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  // Both spellings must print the very same text.
  EXPECT_EQ(run_export({"-h"}, dir).out, run.out);
}

// An extension names its format in any case.
TEST_F(ExportCli, ExtensionsInUpperCase) {
  ASSERT_EQ(run_export({"--frame", "300", "-o", path("lower.png")}, dir).status, 0);
  ExportRun run = run_export({"--frame", "300", "-o", path("UPPER.PNG")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
  EXPECT_TRUE(command_run::slurp(path("UPPER.PNG")) == command_run::slurp(path("lower.png")));
  run = run_export({"--frames", "300-309", "-o", path("a.GIF")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Five pictures for ten frames shows that .GIF was taken as an animation, not merely accepted as
  // a name.
  EXPECT_EQ(gif_reading::read(path("a.GIF"), {0}).frames.size(), 5u);
  run = run_export({"--frames", "300-301", "-o", path("F%d.Png")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The extension keeps the case it was typed in; only the choice of format ignores case.
  EXPECT_TRUE(fs::exists(dir / "F301.Png"));
}

// --name=value, --name value and -oFILE all say the same.
TEST_F(ExportCli, OptionValuesMayBeAttached) {
  // The spelling with separate values is the reference that the two joined spellings must match
  // byte for byte.
  ASSERT_EQ(run_export({"--frame", "300", "--scale", "2", "-o", path("apart.png")}, dir).status, 0);
  ASSERT_EQ(run_export({"--frame=300", "--scale=2", "--output=" + path("joined.png")}, dir).status, 0);
  ASSERT_EQ(run_export({"--frame=300", "--scale=2", "-o" + path("short.png")}, dir).status, 0);
  const std::string apart = command_run::slurp(path("apart.png"));
  // An empty reference would make the comparisons below say nothing.
  EXPECT_FALSE(apart.empty());
  EXPECT_TRUE(command_run::slurp(path("joined.png")) == apart);
  EXPECT_TRUE(command_run::slurp(path("short.png")) == apart);
}

// From frame 220 on the picture repeats every 2,048 frames: frame n shows
// what frame 220 + (n - 220) mod 2048 shows, however large n is.
TEST_F(ExportCli, AnyFrameIsTheFrameOfTheFirstPeriodThatItRepeats) {
  // 2268 is the first frame to repeat and gives 220; 2267 + 2048 is the last frame of the second
  // period and gives 2267. 2^32 + 3 gives 2051, but would turn into frame 3 if the number were cut
  // to 32 bits. The last value, eighteen nines, is the largest accepted: the usage cases below
  // reject the next one as too large.
  const std::int64_t frames[] = {2268, 2267 + 2048, 99999999, (std::int64_t{1} << 32) + 3, 999999999999999999};
  for (std::int64_t frame : frames) {
    const std::int64_t same = 220 + (frame - 220) % 2048;
    // The reduced number must fall in the first period, 220 to 2267, or the comparison would be
    // between two late frames.
    ASSERT_LT(same, 2268);
    const std::string late = path("late.png"), early = path("early.png");
    ASSERT_EQ(run_export({"--frame", std::to_string(frame), "-o", late}, dir).status, 0) << frame;
    ASSERT_EQ(run_export({"--frame", std::to_string(same), "-o", early}, dir).status, 0) << same;
    EXPECT_TRUE(command_run::slurp(late) == command_run::slurp(early)) << frame << " and " << same;
  }
  // A range, across the end of a period: the same frames and delays.
  const std::int64_t first = (std::int64_t{1} << 32) + 2040, same = 220 + (first - 220) % 2048;
  // Here `same` is 220 + 1820 = 2040, so the early range is 2040-2080. Equal files mean that
  // delays, like pictures, depend on the place in the period and not on the size of the frame
  // number.
  ASSERT_EQ(
      run_export({"--frames", std::to_string(first) + "-" + std::to_string(first + 40), "-o", path("late.gif")}, dir)
          .status,
      0);
  ASSERT_EQ(
      run_export({"--frames", std::to_string(same) + "-" + std::to_string(same + 40), "-o", path("early.gif")}, dir)
          .status,
      0);
  EXPECT_TRUE(command_run::slurp(path("late.gif")) == command_run::slurp(path("early.gif")));
}

TEST_F(ExportCli, NumberedNamesWriteOnePictureAFrame) {
  // The folder has to be there first: the exporter does not create one, as the cases for
  // missing/x.gif and missing/x.png show.
  fs::create_directory(dir / "seq");
  ExportRun run = run_export({"--frames", "299-302", "-o", path("seq/f%04d.png")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> names;
  // A set, because a directory is listed in no fixed order. Comparing whole sets also catches a
  // file too many.
  for (const auto& entry : fs::directory_iterator(dir / "seq")) names.insert(entry.path().filename().string());
  // Numbered pictures take every frame of the range, unlike an animation, which takes every second
  // one. The %04d pads 299 to 0299.
  EXPECT_EQ(names, (std::set<std::string>{"f0299.png", "f0300.png", "f0301.png", "f0302.png"}));
  const auto screens = stills({299, 302});
  EXPECT_EQ(png_reading::read(path("seq/f0299.png")).pixels, screens[0]);
  EXPECT_EQ(png_reading::read(path("seq/f0302.png")).pixels, screens[1]);
  // %d with no width, a %% and a late frame at scale 2.
  const std::int64_t late = (std::int64_t{1} << 32) + 7;
  // The %% becomes one percent sign and %d the full frame number, so the file is
  // 100%-4294967303.png.
  run = run_export({"--frame", std::to_string(late), "--scale", "2", "-o", path("100%%-%d.png")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const png_reading::Image image = png_reading::read(path("100%-" + std::to_string(late) + ".png"));
  // Frame 2^32 + 7 shows what frame 220 + 1835 = 2055 shows, though the file name keeps the late
  // number.
  EXPECT_TRUE(is_upscaled(image.pixels, image.width, stills({220 + (late - 220) % 2048})[0], 640, 2));
}

// The screen's rows from the program's own bytes: CR LF, then 80 characters a
// row, code page 437, in which the message uses 84h for ä and 94h for ö.
std::vector<std::string> expected_rows() {
  // Given the length, the string takes in the whole message and does not stop at a zero byte.
  std::string bytes(advert::message, advert::message_length);
  // The row that CR LF leaves empty is put in first, so the loop can start at the first character,
  // index 2.
  std::vector<std::string> rows{""};
  std::string row;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    // Converted one byte at a time. A character may take several bytes in UTF-8, so rows are
    // measured by i and not by the length of row.
    row += cp437_text::utf8(bytes.substr(i, 1));
    // The first row is bytes 2 to 81, and at i = 81 (81 - 1) % 80 is 0, which ends it. The second
    // condition ends the last row, which has 65 characters.
    if ((i - 1) % 80 == 0 || i + 1 == bytes.size()) {
      // Trailing spaces are cut. In a row of nothing but spaces the search returns npos, and npos
      // + 1 wraps to 0, so the row becomes an empty string.
      rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
      row.clear();
    }
  }
  return rows;
}

TEST_F(ExportCli, TextIsTheScreensRowsInUtf8) {
  ExportRun run = run_export({"-o", path("message.txt")}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = command_run::slurp(path("message.txt"));
  std::vector<std::string> lines;
  // Splits at line feeds. A last line without one stops the test here, before npos is used as a
  // length.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends in a line feed";
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const std::vector<std::string> rows = expected_rows();
  // Checks the expectation itself: one empty row and 29 rows of text fill the 30 rows of the
  // screen.
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(lines, rows);
  EXPECT_EQ(lines[0], "") << "the message opens with CR LF";
  // A search backwards from position 0 can match only there, so this tests how the line begins.
  EXPECT_EQ(lines[29].rfind("            >>> ", 0), 0u) << lines[29];
  // C3h B6h is ö and C3h A4h is ä. Spelling out the bytes checks the encoding without the helper
  // that built the expected rows.
  EXPECT_NE(text.find("ty\xc3\xb6t\xc3\xa4tekev\xc3\xa4"), std::string::npos) << "työtätekevä";
}

struct UsageCase {
  std::vector<std::string> args;  // "@" stands for the test's directory
  const char* complaint;          // part of the one-line error
};

// Lets GoogleTest show a failing case as its command line and not as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << arg << ' ';
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithOneLineAndAPointerToTheHelp) {
  ScratchFolder scratch("usage");
  const fs::path dir = scratch.path;
  std::vector<std::string> args;
  // Turns "@x.gif" into the path of x.gif in the scratch folder and passes other arguments as they
  // are. An empty argument, as in the case with an empty --format, is fine: element 0 of an empty
  // std::string is a zero character.
  for (const std::string& arg : GetParam().args) args.push_back(arg[0] == '@' ? (dir / arg.substr(1)).string() : arg);
  ExportRun run = run_export(args, dir);
  // Status 2 means the command line was wrong; 1, tested further down, means the output could not
  // be written.
  EXPECT_EQ(run.status, 2);
  const std::size_t end = run.err.find('\n');
  // The check must be fatal, as the two substr calls below rely on a line feed having been found.
  ASSERT_NE(end, std::string::npos) << run.err;
  const std::string line = run.err.substr(0, end);
  EXPECT_EQ(line.rfind("advert-export: ", 0), 0u) << line;
  EXPECT_NE(line.find(GetParam().complaint), std::string::npos) << line;
  // Everything after the first line must be exactly this pointer, so a second complaint would fail
  // as well.
  EXPECT_EQ(run.err.substr(end + 1), "Try 'advert-export --help'.\n") << "not the whole help";
  EXPECT_EQ(run.out, "");
  // The arguments are to be judged in full before any output is created, even when the fault comes
  // after -o.
  EXPECT_TRUE(fs::is_empty(dir)) << "no output for a usage error";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{{}, "is required"}, UsageCase{{"-o", "@x.gif"}, "is required"},
        UsageCase{{"--loop"}, "-o FILE is required"}, UsageCase{{"--bogus", "-o", "@x.gif"}, "unknown option"},
        UsageCase{{"--frame"}, "needs a value"}, UsageCase{{"--frame", "-3", "-o", "@x.png"}, "--frame"},
        UsageCase{{"--frames", "5-3", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "-1-3", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "3", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "a-b", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "1-2-3", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "1-", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frames", "1-2", "-o", "@x.png"}, ".gif"}, UsageCase{{"--loop", "-o", "@x.planes"}, ".gif"},
        UsageCase{{"--frame", "1000000000000000000", "-o", "@x.png"}, "too large"},
        UsageCase{{"--frames", "1-1000000000000000000", "-o", "@x.gif"}, "--frames"},
        UsageCase{{"--frame", "3", "-o", "@a.png", "-o", "@b.png"}, "twice"},
        UsageCase{{"--frame", "3", "--scale", "2", "--scale=3", "-o", "@x.png"}, "twice"},
        UsageCase{{"--frame=", "-o", "@x.png"}, "--frame"}, UsageCase{{"--loop=1", "-o", "@x.gif"}, "takes no value"},
        UsageCase{{"--frame", "3", "-o", "@x.mp4"}, "--frames A-B or --loop"},
        UsageCase{{"--frame", "3", "-o", "@x.webm"}, "--frames A-B or --loop"},
        UsageCase{{"--loop", "-o", "@x.mkv"}, "--lossless"},
        UsageCase{{"--loop", "--lossless", "-o", "@x.webm"}, "--lossless"},
        UsageCase{{"--loop", "--lossless", "-o", "@x.gif"}, "--lossless"},
        UsageCase{{"--frame", "3", "-o", "@x.txt"}, "takes no frame"},
        UsageCase{{"--scale", "2", "-o", "@x.txt"}, "--scale"},
        UsageCase{{"--frames", "1-2", "-o", "@f%4d.png"}, "frame number"},
        UsageCase{{"--frames", "1-2", "-o", "@f%d-%d.png"}, "frame number"},
        UsageCase{{"--frames", "1-2", "-o", "@f%s.png"}, "frame number"},
        UsageCase{{"--frames", "1-2", "-o", "@f%%.png"}, ".gif"},
        UsageCase{{"--loop", "--frame", "3", "-o", "@x.gif"}, "only one"},
        UsageCase{{"--frame", "3", "--frames", "1-2", "-o", "@x.gif"}, "only one"},
        UsageCase{{"--frame", "3", "--scale", "0", "-o", "@x.png"}, "--scale"},
        UsageCase{{"--frame", "3", "--scale", "9", "-o", "@x.png"}, "--scale"},
        UsageCase{{"--frame", "3", "--scale", "2.5", "-o", "@x.gif"}, "--scale"},
        UsageCase{{"--frame", "3", "--scale", "2", "-o", "@x.planes"}, ".planes"},
        UsageCase{{"--frame", "3", "-o", "@x.bmp"}, "format"}, UsageCase{{"--frame", "3", "-o", "@x"}, "format"},
        // Long names are given whole, never abbreviated.
        UsageCase{{"--fram", "3", "-o", "@x.png"}, "unknown option '--fram'"},
        UsageCase{{"--loop", "--out=@x.gif"}, "unknown option"},
        // Every format that holds one picture, .webp too.
        UsageCase{{"--frame", "3", "-o", "@x.webm"}, "use .png, .gif or .webp for one picture"},
        UsageCase{{"--frame", "3", "-o", "@X.MP4"}, "--frames A-B or --loop"},
        UsageCase{{"--frame", "3", "-o", "@x.jpg"},
                  "use .png, .gif, .webp, .mp4, .webm, .mkv, .y4m, .planes, .txt, .ans, .utf8ans, .com or .html"},
        UsageCase{{"--frame", "3", "--message-encoding", "latin1", "-o", "@x.png"},
                  "--message-encoding takes utf-8 or cp437, not 'latin1'"},
        UsageCase{{"--frame", "3", "--message-encoding", "cp437", "--message-encoding=utf-8", "-o", "@x.png"},
                  "--message-encoding is given twice"},
        UsageCase{{"--frame", "3", "--message-encoding", "cp437", "-o", "@x.png"},
                  "--message-encoding needs --message FILE"},
        UsageCase{{"--frame", "3", "-o", "@x.png", "stray"}, "unknown argument 'stray'"},
        // --format, and standard output, which only it can name a format for.
        UsageCase{{"--frame", "3", "-o", "-"}, "add --format FMT"},
        UsageCase{{"--frame", "3", "--format", "jpg", "-o", "@x.png"},
                  "--format takes png, gif, webp, mp4, webm, mkv, y4m, planes, txt, ans, utf8ans, com or html, not "
                  "'jpg'"},
        // The ANSI art's own options.
        UsageCase{{"--frame", "3", "--rows", "25", "-o", "@x.png"}, "--rows applies to .ans or .utf8ans output alone"},
        UsageCase{{"--frame", "3", "--rows", "0", "-o", "@x.ans"}, "--rows takes a whole number from 1 to 30, not '0'"},
        UsageCase{{"--frame", "3", "--rows", "31", "-o", "@x.ans"}, "from 1 to 30, not '31'"},
        UsageCase{{"--frame", "3", "--rows", "2x", "-o", "@x.utf8ans"}, "from 1 to 30, not '2x'"},
        UsageCase{{"--frame", "3", "--rows", "5", "--rows", "5", "-o", "@x.ans"}, "--rows is given twice"},
        UsageCase{{"--frame", "3", "--title", "A", "-o", "@x.utf8ans"},
                  "--title applies to .ans output alone, for its SAUCE record"},
        UsageCase{{"--frame", "3", "--group", "A", "-o", "@x.png"}, "--group applies to .ans output alone"},
        UsageCase{{"--frame", "3", "--author", "A", "--author", "B", "-o", "@x.ans"}, "--author is given twice"},
        UsageCase{{"--frame", "3", "--title", "5 \u20AC", "-o", "@x.ans"},
                  "--title takes code page 437's printable characters, not U+20AC"},
        UsageCase{{"--frame", "3", "--author", "\xC3", "-o", "@x.ans"}, "--author takes UTF-8 text"},
        UsageCase{{"--frames", "3-9", "-o", "@x.ans"}, "--frames and --loop write many frames"},
        UsageCase{{"-o", "@x.utf8ans"}, "one of --frame, --frames or --loop is required"},
        UsageCase{{"--frame", "3", "--scale", "2", "-o", "@x.ans"}, "--scale does not apply to .ans output"},
        UsageCase{{"--frame", "3", "--format", "", "-o", "@x.png"}, "--format takes"},
        UsageCase{{"--frame", "3", "--format", ".png", "-o", "@x.png"}, "--format takes"},
        UsageCase{{"--frame", "3", "--format", "png", "--format=png", "-o", "@x.png"}, "twice"},
        UsageCase{{"--frame", "3", "--format", "mp4", "-o", "@x.png"}, "--frames A-B or --loop"},
        UsageCase{{"--frame", "3", "--format", "y4m", "-o", "-"}, "--frames A-B or --loop"},
        UsageCase{{"--loop", "--lossless", "--format", "y4m", "-o", "-"}, "--lossless"},
        UsageCase{{"--loop", "-o", "@x.y4m", "--lossless"}, "--lossless"},
        // The whole program: no frame, no scale; a language for the page alone.
        UsageCase{{"--frame", "3", "-o", "@x.com"}, "takes no frame"},
        UsageCase{{"--loop", "-o", "@x.HTML"}, "takes no frame"},
        UsageCase{{"--scale", "2", "-o", "@x.com"}, "--scale"},
        UsageCase{{"--lossless", "-o", "@x.html"}, "--lossless"},
        UsageCase{{"--lang", "en_GB", "-o", "@x.html"}, "--lang takes a language tag"},
        UsageCase{{"--lang=", "-o", "@x.html"}, "--lang takes a language tag"},
        UsageCase{{"--lang", "fi", "--lang", "sv", "-o", "@x.html"}, "twice"},
        UsageCase{{"--lang", "fi", "-o", "@x.txt"}, "--lang applies to .html"},
        UsageCase{{"--lang", "fi", "-o", "@x.com"}, "--lang applies to .html"}),
    [](const ::testing::TestParamInfo<UsageCase>& test) {
      // The arguments, as far as they make a test name.
      std::string name;
      // GoogleTest allows only letters, digits and underscores here, so other characters become
      // underscores. The cast is needed because isalnum is undefined for negative values, which
      // bytes such as C3h can be where char is signed.
      for (const std::string& arg : test.param.args)
        for (char c : arg) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      // The index keeps the names distinct, which GoogleTest requires: two cases have the same
      // arguments, --frame 3 -o @x.webm, and differ only in the complaint. Case 5, --frame -3 -o
      // @x.png, becomes 5___frame_3_o_x_png.
      return std::to_string(test.index) + "_" + name;
    });

// With --format, the output's name says nothing of its format, and "-" is
// standard output: the same bytes as the file.
struct StandardOutputCase {
  // Used as the test's name, so it may hold no spaces or punctuation and must differ from the
  // others.
  const char* name;
  std::vector<std::string> args;
  // The value for --format, needed when the output's name does not give the format.
  const char* format;
  const char* file;  // the same export by its extension
};
void PrintTo(const StandardOutputCase& c, std::ostream* os) { *os << c.name; }

class ToStandardOutput : public ::testing::TestWithParam<StandardOutputCase> {};

// Makes the same export three times: to a file whose extension names the format, to standard
// output, and to a file whose extension says nothing. The first is the reference for the other
// two.
TEST_P(ToStandardOutput, WritesWhatTheFileHolds) {
  const StandardOutputCase& c = GetParam();
  ScratchFolder scratch("stdout");
  const fs::path dir = scratch.path;
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", (dir / c.file).string()});
  ASSERT_EQ(run_export(args, dir).status, 0);
  const std::string file = command_run::slurp(dir / c.file);
  // Without this, an exporter that wrote nothing at all would pass every comparison below.
  ASSERT_FALSE(file.empty());

  // Starts again from the case's own arguments, because a second -o on top of the first would be a
  // usage error.
  args = c.args;
  args.insert(args.end(), {"--format", c.format, "-o", "-"});
  ExportRun piped = run_export(args, dir);
  EXPECT_EQ(piped.status, 0) << piped.err;
  // Standard output carries the file's bytes, and a successful export leaves standard error empty.
  EXPECT_EQ(piped.err, "");
  EXPECT_TRUE(piped.out == file) << "standard output differs from the file";

  args = c.args;
  args.insert(args.end(), {"--format", c.format, "-o", (dir / "named.dat").string()});
  ASSERT_EQ(run_export(args, dir).status, 0);
  EXPECT_TRUE(command_run::slurp(dir / "named.dat") == file) << "a file named otherwise differs";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  // Directory order is not fixed, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{c.file, "named.dat"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "nothing else, no temporary";
}

// The case with PNG in capitals shows that --format ignores case, as extensions do. The text
// export takes no frame, so its arguments are empty. Png, Planes and Text write one picture or
// page, the others four frames.
INSTANTIATE_TEST_SUITE_P(Cases, ToStandardOutput,
                         ::testing::Values(StandardOutputCase{"Png", {"--frame", "300"}, "png", "frame.png"},
                                           StandardOutputCase{
                                               "PngUpperCase", {"--frame", "300", "--scale", "2"}, "PNG", "frame.png"},
                                           StandardOutputCase{"Text", {}, "txt", "message.txt"},
                                           StandardOutputCase{"Planes", {"--frame", "300"}, "planes", "frame.planes"},
                                           StandardOutputCase{"Gif", {"--frames", "300-303"}, "gif", "frames.gif"},
                                           StandardOutputCase{"Y4m", {"--frames", "300-303"}, "y4m", "frames.y4m"},
                                           // It seeks back and reads itself again: written whole first.
                                           StandardOutputCase{"Mp4", {"--frames", "300-303"}, "mp4", "frames.mp4"}),
                         [](const ::testing::TestParamInfo<StandardOutputCase>& test) { return test.param.name; });

struct UnwritableCase {
  std::vector<std::string> args;
  // Relative to the scratch folder; "missing/" names a folder that is never created.
  const char* output;  // under the test's directory
  bool is_directory;   // the output's name is taken by a directory
  // The system's own wording for the error, which must end the message unchanged.
  const char* reason;
};

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, ExitsOneNamingTheFileAndLeavesNoFile) {
  const UnwritableCase c = GetParam();
  ScratchFolder scratch("unwritable");
  const fs::path dir = scratch.path;
  const fs::path output = dir / c.output;
  // A directory already standing under the output's name cannot be replaced by a file, which gives
  // the second kind of failure.
  if (c.is_directory) fs::create_directory(output);
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", output.string()});
  ExportRun run = run_export(args, dir);
  EXPECT_EQ(run.status, 1);
  // The whole of standard error is compared, so neither a progress bar nor a pointer to the help
  // may appear.
  EXPECT_EQ(run.err, "advert-export: cannot write " + output.string() + ": " + c.reason + "\n");
  // Nothing beside it either: no temporary left over.
  std::vector<fs::path> left;
  // Goes into subfolders too, so a file left inside the directory that took the name would also be
  // found.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) left.push_back(entry.path());
  if (c.is_directory) {
    // The directory made by the test must still be there, and nothing else.
    EXPECT_EQ(left, std::vector<fs::path>{output});
  } else {
    EXPECT_TRUE(left.empty());
  }
}

// Both failures are tried with an animation and with a single PNG, and the taken name with raw
// planes as well, so the outcome has to be the same whichever format is being written.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableOutput,
    ::testing::Values(UnwritableCase{{"--frames", "300-303"}, "missing/x.gif", false, "No such file or directory"},
                      UnwritableCase{{"--frames", "300-303"}, "taken.gif", true, "Is a directory"},
                      UnwritableCase{{"--frame", "3", "--scale", "2"}, "taken.png", true, "Is a directory"},
                      UnwritableCase{{"--frame", "3"}, "taken.planes", true, "Is a directory"},
                      UnwritableCase{{"--frame", "3"}, "missing/x.png", false, "No such file or directory"}));

}  // namespace
