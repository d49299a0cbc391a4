// SPDX-License-Identifier: MIT
// advert-export --message: every output carries a board's own text, read
// back with each format's own decoder and compared with the headless screens
// of the program with that text loaded; the bands stay the stock program's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "frontends/formats/png_reading.h"
#include "frontends/message_file/message_file.h"
#include "platform/screen.h"
#include "tests/support/export_run.h"
#include "tests/support/gif_reading.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/video_reading.h"
#include "tests/support/webp_reading.h"

namespace {

namespace fs = std::filesystem;
using export_run::run_export;
using export_run::upscaled;

// The lossy videos against the screens, as the video tests bound them at scale 2.
constexpr double least_psnr_db = 38;

// A board's text: a framed name, shades and blocks, accented letters and a
// full row of 80 that the console's wrap carries on from.
const std::string board_text =
    "\n"
    " \u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557\n"
    " \u2551 Kahvila BBS \u2551  Caf\u00E9 \u00E4\u00F6\u00C5 \u00BD \u03C0\n"
    " \u255A\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255D\n"
    "\n"
    " \u2591\u2591\u2592\u2592\u2593\u2593\u2588\u2588\u2584\u2580 Soita: (90) 765 4321, 24h\n" +
    std::string(80, '#') + "\n" + std::string(22, '\n') + "            >>> " + std::string(45, '=') + " <<<\n";

// The four planes, plane 0 first.
std::vector<std::uint8_t> planes_of(const pc::Machine& machine) {
  std::vector<std::uint8_t> planes;
  for (const std::uint8_t* plane : machine.memory.planes)
    planes.insert(planes.end(), plane, plane + screen::plane_bytes);
  return planes;
}

class BoardExport : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(board) << board_text;
    message = message_file::parse(board_text, board);
  }

  std::string path(const std::string& name) const { return (fs::path(scratch.path) / name).string(); }

  // advert-export --message BOARD with `args`; its exit status must be 0.
  void exported(std::vector<std::string> args) {
    args.insert(args.begin(), {"--message", board});
    const command_run::Outcome outcome = run_export(args, scratch.path);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }

  // The headless screens of the program with the board's text loaded.
  std::vector<std::vector<std::uint32_t>> screens(const std::vector<std::int64_t>& frames) const {
    pc::load_message(message);
    auto result = export_run::stills(frames);
    pc::load_message(message_file::stock());
    return result;
  }

  ScratchFolder scratch{"board_export"};
  const std::string board = path("board.txt");
  message_file::Message message;
};

TEST_F(BoardExport, StillsAndSeriesAtEachScale) {
  const auto expected = screens({300, 301});
  ASSERT_NE(expected[0], export_run::stills({300})[0]) << "the board's text does not change the screen";
  exported({"--frame", "300", "-o", path("board.png")});
  EXPECT_EQ(png_reading::read(path("board.png")).pixels, expected[0]);
  exported({"--frame", "300", "--scale", "3", "-o", path("board@3x.png")});
  EXPECT_EQ(png_reading::read(path("board@3x.png")).pixels, upscaled(expected[0], screen::width, 3));
  exported({"--frames", "300-301", "-o", path("f%04d.png")});
  EXPECT_EQ(png_reading::read(path("f0300.png")).pixels, expected[0]);
  EXPECT_EQ(png_reading::read(path("f0301.png")).pixels, expected[1]);
}

TEST_F(BoardExport, AnimationsFromAnyFrameAndTheLoop) {
  const auto expected = screens({220, 300, 302});
  exported({"--frame", "300", "-o", path("one.gif")});
  EXPECT_EQ(gif_reading::read(path("one.gif"), {0}).canvas(0), expected[1]);
  // Every other frame: 300 and 302.
  exported({"--frames", "300-303", "-o", path("board.gif")});
  const gif_reading::Animation gif = gif_reading::read(path("board.gif"), {0, 1});
  EXPECT_EQ(gif.canvas(0), expected[1]);
  EXPECT_EQ(gif.canvas(1), expected[2]);
  exported({"--frames", "300-303", "-o", path("board.webp")});
  const webp_reading::Animation webp = webp_reading::read(path("board.webp"));
  ASSERT_EQ(webp.canvases.size(), 2u);
  EXPECT_EQ(webp.canvases[0], expected[1]);
  EXPECT_EQ(webp.canvases[1], expected[2]);
  exported({"--loop", "-o", path("loop.gif")});
  EXPECT_EQ(gif_reading::read(path("loop.gif"), {0}).canvas(0), expected[0]);
}

TEST_F(BoardExport, Videos) {
  const auto expected = screens({300, 301});
  exported({"--frames", "300-301", "--lossless", "--scale", "1", "-o", path("board.mkv")});
  const video_reading::Video mkv = video_reading::read(path("board.mkv"), {0, 1});
  EXPECT_EQ(mkv.picture(0), expected[0]);
  EXPECT_EQ(mkv.picture(1), expected[1]);
  exported({"--frames", "300-301", "--lossless", "--scale", "1", "-o", path("lossless.mp4")});
  EXPECT_EQ(video_reading::read(path("lossless.mp4"), {0}).picture(0), expected[0]);
  // Y4M has no field for the colour matrix: the reader is told BT.709.
  for (const auto& [name, matrix] : {std::pair{"board.mp4", AVCOL_SPC_UNSPECIFIED},
                                     {"board.webm", AVCOL_SPC_UNSPECIFIED},
                                     {"board.y4m", AVCOL_SPC_BT709}}) {
    exported({"--frames", "300-301", "-o", path(name)});
    const video_reading::Video video = video_reading::read(path(name), {1}, matrix);
    EXPECT_GE(video_reading::psnr(video.picture(1), upscaled(expected[1], 640, 2)), least_psnr_db) << name;
  }
}

TEST_F(BoardExport, ReadsAnOldBoardsCodePage437File) {
  // The same rows as an old board keeps them: code page 437 bytes (the
  // message's own), CR LF, and a SAUCE record after the end-of-file mark.
  std::string old = "\r\n";
  for (int row = 1; row <= advert::message_last_row; ++row)
    old.append(message.data() + advert::message_row_start(row), advert::message_row_width(row)) += "\r\n";
  old += "\x1ASAUCE00" + std::string(121, '\xC4');
  const std::string old_path = path("OLD.ANS");
  std::ofstream(old_path, std::ios::binary) << old;
  const auto expected = screens({300});
  for (const char* spelling : {"cp437", "CP437", "ibm437"}) {
    const command_run::Outcome outcome = run_export(
        {"--message", old_path, "--message-encoding", spelling, "--frame", "300", "-o", path("old.png")}, scratch.path);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(png_reading::read(path("old.png")).pixels, expected[0]) << spelling;
  }
  ASSERT_EQ(
      run_export({"--message=" + old_path, "--message-encoding=cp437", "-o", path("old.txt")}, scratch.path).status, 0);
  exported({"-o", path("new.txt")});
  EXPECT_EQ(command_run::slurp(path("old.txt")), command_run::slurp(path("new.txt")));
  // Read as UTF-8, which it is not, the file is refused.
  const command_run::Outcome as_utf8 =
      run_export({"--message", old_path, "--frame", "300", "-o", path("refused.png")}, scratch.path);
  EXPECT_EQ(as_utf8.status, 1);
  EXPECT_NE(as_utf8.err.find("invalid UTF-8"), std::string::npos) << as_utf8.err;
  EXPECT_FALSE(fs::exists(path("refused.png")));
}

TEST_F(BoardExport, PlanesHoldTheTextOverTheStockBands) {
  exported({"--frame", "300", "-o", path("board.planes")});
  std::vector<std::uint8_t> expected;
  pc::load_message(message);
  pc::run_headless(300, 300, [&](std::int64_t, const pc::Machine& machine) { expected = planes_of(machine); });
  pc::load_message(message_file::stock());
  const std::string planes = command_run::slurp(path("board.planes"));
  ASSERT_EQ(planes.size(), 4u * screen::plane_bytes);
  EXPECT_EQ(std::vector<std::uint8_t>(planes.begin(), planes.end()), expected);
  // Plane 3, the bands', is the stock program's byte for byte.
  std::vector<std::uint8_t> stock_planes;
  pc::run_headless(300, 300, [&](std::int64_t, const pc::Machine& machine) { stock_planes = planes_of(machine); });
  EXPECT_TRUE(std::equal(stock_planes.begin() + 3 * screen::plane_bytes, stock_planes.end(),
                         expected.begin() + 3 * screen::plane_bytes));
}

// -o FILE.txt gives the file's rows back, from a file or standard input, CR
// LF and byte order mark or not.
TEST_F(BoardExport, TextRoundTrips) {
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : board_text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(path("crlf.txt"), std::ios::binary) << crlf;
  // The board's rows as advert-export writes them: all 30, the blank ones too.
  std::string rows;
  for (const std::string& row : message_file::rows(message)) rows += row + "\n";
  ASSERT_EQ(rows.substr(0, board_text.size()), board_text);

  exported({"-o", path("back.txt")});
  EXPECT_EQ(command_run::slurp(path("back.txt")), rows);
  const command_run::Outcome to_stdout = run_export({"--message", board, "--format", "txt", "-o", "-"}, scratch.path);
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, rows);
  const command_run::Outcome crlf_run =
      run_export({"--message", path("crlf.txt"), "-o", path("crlf_back.txt")}, scratch.path);
  ASSERT_EQ(crlf_run.status, 0) << crlf_run.err;
  EXPECT_EQ(command_run::slurp(path("crlf_back.txt")), rows);
  // Standard input, redirected by a shell of its own: the runner's own
  // redirection comes after it.
  const command_run::Outcome piped = command_run::run(
      {"sh", "-c", "exec \"$0\" --message - -o \"$1\" <\"$2\"", ADVERT_EXPORT_PATH, path("stdin.txt"), board},
      scratch.path);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(command_run::slurp(path("stdin.txt")), rows);
}

}  // namespace
