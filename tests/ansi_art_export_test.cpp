// SPDX-License-Identifier: MIT
// advert-export's ANSI art as others read it: the .ans drawn by Debian's
// ansilove (which reads SAUCE) and the .utf8ans played in a real terminal
// (tmux at 80x30), each cell against what the advert's screen shows there,
// worked out here from the frame's planes and the console's characters; the
// SAUCE record read back byte by byte and by ansilove -s.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/formats/png_reading.h"
#include "frontends/message_file/message_file.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/program.h"
#include "tests/support/command_run.h"
#include "tests/support/export_run.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using command_run::quoted;

constexpr int columns = 80, rows = 30, cell_w = 8, cell_h = 16;

// What a shell command writes to standard output.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

bool installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

// What the advert's screen shows in each cell: whether text is drawn there,
// the console's character and which of the cell's pixels the band covers.
struct ScreenCell {
  bool text = false;
  std::uint8_t character = ' ';
  std::array<std::array<bool, cell_w>, cell_h> band{};
  int band_pixels() const {
    int n = 0;
    for (const auto& line : band)
      for (bool b : line) n += b;
    return n;
  }
};
using Screen = std::vector<std::vector<ScreenCell>>;

// The screen after `frame` with `message` printed; the program's own text
// is put back after it.
Screen screen_after(std::int64_t frame, const message_file::Message& message) {
  pc::load_message(message);
  Screen screen(rows, std::vector<ScreenCell>(columns));
  pc::run_headless(frame, frame, [&](std::int64_t, const pc::Machine& machine) {
    std::vector<std::uint8_t> values(screen::pixels);
    machine.screen_values(values.data());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        ScreenCell& cell = screen[r][c];
        cell.character = machine.console.cells[r][c];
        for (int y = 0; y < cell_h; ++y)
          for (int x = 0; x < cell_w; ++x) {
            const std::uint8_t value = values[(r * cell_h + y) * screen::width + c * cell_w + x];
            cell.text |= (value & 7) != 0;  // planes 0-2: the message
            cell.band[y][x] = (value & 8) != 0;
          }
      }
  });
  pc::load_message(message_file::stock());
  return screen;
}

using Mask = std::array<std::array<bool, cell_w>, cell_h>;

// The cell pictures that a space and the full and half blocks draw in two
// colours, true where the band's colour is, from the blocks' glyphs: `full`,
// `left` and `upper` (each the other half block's complement).
std::vector<Mask> block_shapes(const Mask& full, const Mask& left, const Mask& upper) {
  std::vector<Mask> shapes;
  for (const Mask* shape : {&full, &left, &upper})
    for (bool band_first : {true, false}) {
      Mask mask{};
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) mask[y][x] = (*shape)[y][x] == band_first;
      shapes.push_back(mask);
    }
  return shapes;
}

// The blocks of a terminal: the cell's exact halves.
Mask half(bool left) {
  Mask mask{};
  for (int y = 0; y < cell_h; ++y)
    for (int x = 0; x < cell_w; ++x) mask[y][x] = left ? x < cell_w / 2 : y < cell_h / 2;
  return mask;
}
Mask filled() {
  Mask mask{};
  for (auto& line : mask) line.fill(true);
  return mask;
}

int misses(const Mask& a, const Mask& b) {
  int n = 0;
  for (int y = 0; y < cell_h; ++y)
    for (int x = 0; x < cell_w; ++x) n += a[y][x] != b[y][x];
  return n;
}

// Empty when `drawn`, the band's pixels of a cell without text as the file
// shows it, is one of `shapes` and differs from the screen's band in the
// fewest pixels any of them can; else why not.
std::string check_block(const Mask& drawn, const ScreenCell& cell, const std::vector<Mask>& shapes) {
  int best = cell_w * cell_h;
  bool is_shape = false;
  for (const Mask& shape : shapes) {
    best = std::min(best, misses(shape, cell.band));
    is_shape |= shape == drawn;
  }
  if (!is_shape) return "not a space or block in the two colours";
  const int got = misses(drawn, cell.band);
  if (got != best) return std::to_string(got) + " pixels off the band where a block can be " + std::to_string(best);
  return {};
}

// The ANSI palette's colours that the four of the screen are nearest to.
constexpr std::uint32_t ansi_black = 0xFF000000, ansi_red = 0xFFAA0000, ansi_bright_red = 0xFFFF5555;

struct Art {
  ScratchFolder dir{"advert-ansi-art"};
  fs::path text_file;
  message_file::Message message = message_file::stock();

  explicit Art(const std::string& board_text = "") {
    if (board_text.empty()) return;
    text_file = fs::path(dir.path) / "board.txt";
    std::ofstream(text_file, std::ios::binary) << command_run::slurp(board_text);
    message = message_file::read(text_file.string());
  }
  command_run::Outcome run(std::vector<std::string> args) const {
    if (!text_file.empty()) args.insert(args.begin(), {"--message", text_file.string()});
    return export_run::run_export(args, dir.path);
  }
  fs::path path(const std::string& name) const { return fs::path(dir.path) / name; }
};

// ansilove's glyphs: a file of every character 20h to FFh but 7Fh, light grey
// on black, drawn by ansilove and cut into cells.
std::map<std::uint8_t, Mask> ansilove_glyphs(const Art& art) {
  std::string bytes = "\x1b[0m";
  std::vector<std::uint8_t> order;
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c != 0x7F) {
      bytes += static_cast<char>(c);
      order.push_back(static_cast<std::uint8_t>(c));
    }
  std::ofstream(art.path("glyphs.ans"), std::ios::binary) << bytes;
  EXPECT_EQ(command_run::run({"ansilove", "-q", "-o", art.path("glyphs.png").string(), art.path("glyphs.ans").string()},
                             art.dir.path)
                .status,
            0);
  const png_reading::Image image = png_reading::read(art.path("glyphs.png").string());
  std::map<std::uint8_t, Mask> glyphs;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Mask mask{};
    const int x0 = static_cast<int>(i % columns) * cell_w, y0 = static_cast<int>(i / columns) * cell_h;
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < cell_w; ++x) mask[y][x] = image.at(x0 + x, y0 + y) != ansi_black;
    glyphs[order[i]] = mask;
  }
  return glyphs;
}

// Each cell that ansilove drew from the .ans after `frame` against the
// screen: text in its character, black on the band's red where the band
// covers more than half of the cell, bright red on black elsewhere; a cell
// without text a block in red and black that fits the band's edge best.
void expect_ansilove_draws_the_screen(const Art& art, std::int64_t frame) {
  if (!installed("ansilove")) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  ASSERT_EQ(art.run({"--frame", std::to_string(frame), "-o", art.path("advert.ans").string()}).status, 0);
  ASSERT_EQ(
      command_run::run({"ansilove", "-q", "-S", "-o", art.path("advert.png").string(), art.path("advert.ans").string()},
                       art.dir.path)
          .status,
      0);
  const png_reading::Image drawn = png_reading::read(art.path("advert.png").string());
  ASSERT_EQ(drawn.width, screen::width);
  ASSERT_EQ(drawn.height, screen::height);
  const std::map<std::uint8_t, Mask> glyphs = ansilove_glyphs(art);
  const std::vector<Mask> shapes = block_shapes(glyphs.at(0xDB), glyphs.at(0xDD), glyphs.at(0xDF));
  const Screen screen = screen_after(frame, art.message);

  int wrong = 0, text_cells = 0, edge_cells = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const ScreenCell& cell = screen[r][c];
      const auto pixel = [&](int x, int y) { return drawn.at(c * cell_w + x, r * cell_h + y); };
      std::string why;
      if (cell.text) {
        ++text_cells;
        const bool on_band = cell.band_pixels() > cell_w * cell_h / 2;
        const std::uint32_t fg = on_band ? ansi_black : ansi_bright_red, bg = on_band ? ansi_red : ansi_black;
        const Mask& glyph = glyphs.at(cell.character);
        for (int y = 0; y < cell_h && why.empty(); ++y)
          for (int x = 0; x < cell_w && why.empty(); ++x)
            if (pixel(x, y) != (glyph[y][x] ? fg : bg))
              why = "text pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from the glyph";
      } else {
        Mask mask{};
        for (int y = 0; y < cell_h && why.empty(); ++y)
          for (int x = 0; x < cell_w; ++x) {
            mask[y][x] = pixel(x, y) == ansi_red;
            if (pixel(x, y) != ansi_red && pixel(x, y) != ansi_black) why = "a colour other than red or black";
          }
        if (why.empty()) why = check_block(mask, cell, shapes);
        const int band = cell.band_pixels();
        edge_cells += band > 0 && band < cell_w * cell_h;
      }
      if (!why.empty() && ++wrong <= 10) ADD_FAILURE() << "row " << r << ", column " << c << ": " << why;
    }
  EXPECT_EQ(wrong, 0) << "cells that differ from the screen";
  // Both kinds were there to check.
  EXPECT_GT(text_cells, 300);
  EXPECT_GT(edge_cells, 60);
}

TEST(AnsiArtExport, AnsiloveDrawsTheStockTextAsTheScreenShowsIt) { expect_ansilove_draws_the_screen(Art(), 300); }

TEST(AnsiArtExport, AnsiloveDrawsABoardsBoxesAndShadesAsTheScreenShowsThem) {
  expect_ansilove_draws_the_screen(Art(ADVERT_BOARD_TEXT), 1000);
}

// The README's picture of the .ans is what ansilove draws of frame 300's.
TEST(AnsiArtExport, TheReadmesPictureIsTheStockAnsAsAnsiloveDrawsIt) {
  if (!installed("ansilove")) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const Art art;
  ASSERT_EQ(art.run({"--frame", "300", "-o", art.path("advert.ans").string()}).status, 0);
  ASSERT_EQ(
      command_run::run({"ansilove", "-q", "-S", "-o", art.path("advert.png").string(), art.path("advert.ans").string()},
                       art.dir.path)
          .status,
      0);
  EXPECT_EQ(png_reading::read(art.path("advert.png").string()).pixels,
            png_reading::read(std::string(ADVERT_SOURCE_DIR) + "/docs/advert-ans.png").pixels)
      << "docs/advert-ans.png is out of date: advert-export --frame 300 -o advert.ans && "
         "ansilove -S -o docs/advert-ans.png advert.ans";
}

// A cell without text that a band's edge crosses is drawn in a half block:
// here, where the band covers one half of a cell and not the other.
TEST(AnsiArtExport, HalfBlocksDrawTheBandsEdgeInCellsWithoutText) {
  if (!installed("ansilove")) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const Art art;
  ASSERT_EQ(art.run({"--frame", "300", "-o", art.path("advert.ans").string()}).status, 0);
  ASSERT_EQ(
      command_run::run({"ansilove", "-q", "-S", "-o", art.path("advert.png").string(), art.path("advert.ans").string()},
                       art.dir.path)
          .status,
      0);
  const png_reading::Image drawn = png_reading::read(art.path("advert.png").string());
  const Screen screen = screen_after(300, art.message);
  int halves = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const ScreenCell& cell = screen[r][c];
      int left = 0, right = 0;
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) (x < cell_w / 2 ? left : right) += cell.band[y][x];
      const int half = cell_w * cell_h / 2;
      // The band on one side of the cell, far from the other.
      if (cell.text || !((left >= half - 8 && right <= 8) || (right >= half - 8 && left <= 8))) continue;
      ++halves;
      const bool band_left = left > right;
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x)
          ASSERT_EQ(drawn.at(c * cell_w + x, r * cell_h + y), (x < cell_w / 2) == band_left ? ansi_red : ansi_black)
              << "row " << r << ", column " << c << ", pixel (" << x << ", " << y << ")";
    }
  EXPECT_GT(halves, 0) << "frame 300 has cells that a band's edge halves";
}

// The SAUCE record as the format lays it out: the last 128 bytes, after 1Ah.
struct Sauce {
  std::string id, version, title, author, group, date, font;
  std::uint32_t file_size = 0;
  int data_type = 0, file_type = 0, tinfo1 = 0, tinfo2 = 0, tinfo3 = 0, tinfo4 = 0, comments = 0, flags = 0;
  bool end_of_file_before = false;
};

Sauce read_sauce(const std::vector<std::uint8_t>& file) {
  Sauce s;
  if (file.size() < 129) return s;
  const std::uint8_t* r = file.data() + file.size() - 128;
  const auto text = [&](int at, int size) { return std::string(r + at, r + at + size); };
  const auto number = [&](int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | r[at + i];
    return value;
  };
  s.end_of_file_before = r[-1] == 0x1A;
  s.id = text(0, 5);
  s.version = text(5, 2);
  s.title = text(7, 35);
  s.author = text(42, 20);
  s.group = text(62, 20);
  s.date = text(82, 8);
  s.file_size = number(90, 4);
  s.data_type = r[94];
  s.file_type = r[95];
  s.tinfo1 = static_cast<int>(number(96, 2));
  s.tinfo2 = static_cast<int>(number(98, 2));
  s.tinfo3 = static_cast<int>(number(100, 2));
  s.tinfo4 = static_cast<int>(number(102, 2));
  s.comments = r[104];
  s.flags = r[105];
  s.font = text(106, 22);
  return s;
}

std::string padded(std::string text, std::size_t size, char fill = ' ') {
  text.resize(size, fill);
  return text;
}

TEST(AnsiArtExport, TheSauceRecordSaysWhatTheFileIs) {
  const Art art(ADVERT_BOARD_TEXT);
  // The text file's date is the record's: noon, so that any time zone keeps the day.
  std::tm noon{};
  noon.tm_year = 2024 - 1900, noon.tm_mon = 5, noon.tm_mday = 15, noon.tm_hour = 12, noon.tm_isdst = -1;
  const utimbuf times{std::mktime(&noon), std::mktime(&noon)};
  ASSERT_EQ(utime(art.text_file.c_str(), &times), 0);
  const std::string out = art.path("board.ans").string();
  ASSERT_EQ(
      art.run({"--frame", "300", "--author", "Sysop Toveri", "--group", "Punainen Kaista", "--rows", "30", "-o", out})
          .status,
      0);
  const std::vector<std::uint8_t> file = files::read(out).value();
  const Sauce s = read_sauce(file);
  EXPECT_EQ(s.id, "SAUCE");
  EXPECT_EQ(s.version, "00");
  EXPECT_TRUE(s.end_of_file_before);
  // The first row with text, its blanks trimmed, cut to the field: the box's top.
  EXPECT_EQ(s.title, std::string(35, '\xCD').replace(0, 1, "\xC9"));
  EXPECT_EQ(s.author, padded("Sysop Toveri", 20));
  EXPECT_EQ(s.group, padded("Punainen Kaista", 20));
  EXPECT_EQ(s.date, "20240615");
  EXPECT_EQ(s.file_size, file.size() - 129);
  EXPECT_EQ(s.data_type, 1);  // character
  EXPECT_EQ(s.file_type, 1);  // ANSi
  EXPECT_EQ(s.tinfo1, 80);
  EXPECT_EQ(s.tinfo2, 30);
  EXPECT_EQ(s.tinfo3, 0);
  EXPECT_EQ(s.tinfo4, 0);
  EXPECT_EQ(s.comments, 0);
  EXPECT_EQ(s.flags, 0x12);  // 8-pixel letters (bits 1-2: 01), square pixels (bits 3-4: 10), no iCE colours
  EXPECT_EQ(s.font, padded("IBM VGA", 22, '\0'));

  if (!installed("ansilove")) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const command_run::Outcome shown = command_run::run({"ansilove", "-s", out}, art.dir.path);
  ASSERT_EQ(shown.status, 0);
  // Its lines, without the fields' padding at their ends.
  std::vector<std::string> said;
  std::istringstream lines(shown.out + shown.err);
  for (std::string line; std::getline(lines, line);) said.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  for (const char* line :
       {"Id: SAUCE v00", "Author: Sysop Toveri", "Group: Punainen Kaista", "Date: 20240615", "Datatype: 1",
        "Filetype: 1", "Flags: 0b00010010", "Tinfo1: 80", "Tinfo2: 30", "Tinfos: IBM VGA"})
    EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line << " in:\n" << shown.out << shown.err;
}

TEST(AnsiArtExport, ATitleIsCutToItsFieldAndTheStockTextTakesItsFirstRow) {
  const Art art;
  const std::string out = art.path("a.ans").string();
  ASSERT_EQ(art.run({"--frame", "300", "-o", out}).status, 0);
  const Sauce stock = read_sauce(files::read(out).value());
  const std::vector<std::string> text_rows = message_file::rows(art.message);
  EXPECT_EQ(stock.title, padded(std::string(text_rows[1], 1, 35), 35));
  EXPECT_EQ(stock.tinfo2, 30);
  EXPECT_EQ(stock.date.find_first_not_of("0123456789"), std::string::npos) << stock.date;
  EXPECT_GE(stock.date, "20260101");

  // 43 characters, two of them ä (84h in code page 437): 35 are kept.
  ASSERT_EQ(art.run({"--frame", "300", "--title", "Punainen Kaista: kaksi solmua, yötä päivää", "-o", out}).status, 0);
  const std::vector<std::uint8_t> file = files::read(out).value();
  const Sauce titled = read_sauce(file);
  EXPECT_EQ(titled.title, "Punainen Kaista: kaksi solmua, y\x94t\x84");
  EXPECT_EQ(titled.id, "SAUCE");
  EXPECT_EQ(titled.author, std::string(20, ' '));
  EXPECT_EQ(file.size(), titled.file_size + 129u);
}

TEST(AnsiArtExport, TheStockFrame300FitsInSixteenKibibytes) {
  const Art art;
  const std::string out = art.path("advert.ans").string();
  ASSERT_EQ(art.run({"--frame", "300", "-o", out}).status, 0);
  EXPECT_LE(fs::file_size(out), 16u * 1024);
  RecordProperty("bytes", std::to_string(fs::file_size(out)));
}

TEST(AnsiArtExport, RowsFromTheFirstWithTextOrARefusalThatSaysHowManyItNeeds) {
  const Art art;
  const std::string out = art.path("a.ans").string();
  const command_run::Outcome refused = art.run({"--frame", "300", "--rows", "25", "-o", out});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("the text needs 29 rows (rows 1 to 29)"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(out));

  // A board's text of four rows, 1 to 4: the file starts at row 1.
  std::ofstream(art.path("short.txt")) << "\n Punainen Kaista BBS\n\n\n Solmu 1\n";
  const std::string short_text = art.path("short.txt").string();
  ASSERT_EQ(export_run::run_export({"--message", short_text, "--frame", "300", "--rows", "4", "-o", out}, art.dir.path)
                .status,
            0);
  const std::vector<std::uint8_t> file = files::read(out).value();
  EXPECT_EQ(read_sauce(file).tinfo2, 4);
  const std::string bytes(file.begin(), file.begin() + read_sauce(file).file_size);
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << "full rows wrap by themselves";
  EXPECT_TRUE(bytes.ends_with("\x1b[0m"));
  // The characters without the colours: four rows of 80.
  std::string characters;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\x1b')
      i = bytes.find('m', i);
    else
      characters += bytes[i];
  ASSERT_EQ(characters.size(), 4u * columns);
  EXPECT_EQ(characters.substr(1, 19), "Punainen Kaista BBS");
  EXPECT_EQ(characters.substr(3 * columns + 1, 7), "Solmu 1");
}

TEST(AnsiArtExport, ABadTextWritesNothing) {
  const Art art;
  std::ofstream(art.path("bad.txt")) << "\n costs $5\n";
  for (const char* name : {"a.ans", "a.utf8ans"}) {
    const std::string out = art.path(name).string();
    const command_run::Outcome outcome =
        export_run::run_export({"--message", art.path("bad.txt").string(), "--frame", "300", "-o", out}, art.dir.path);
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_NE(outcome.err.find("bad.txt:2:8: "), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(out)) << name;
  }
}

// A terminal's cell as tmux holds it.
struct TerminalCell {
  std::string character;  // UTF-8
  std::optional<std::uint32_t> fg, bg;
};

// capture-pane -e's lines: characters and SGR sequences, the colours carried
// from cell to cell and from line to line.
std::vector<std::vector<TerminalCell>> parse_capture(const std::string& text) {
  std::vector<std::vector<TerminalCell>> grid(1);
  std::optional<std::uint32_t> fg, bg;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      grid.emplace_back();
      ++i;
    } else if (text.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = text.find('m', i);
      std::vector<int> p;
      for (std::size_t at = i + 2; at < end;) {
        const std::size_t stop = std::min(text.find(';', at), end);
        p.push_back(stop > at ? std::stoi(text.substr(at, stop - at)) : 0);
        at = stop + 1;
      }
      if (p.empty()) p.push_back(0);
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) fg.reset(), bg.reset();
        if (p[k] == 39) fg.reset();
        if (p[k] == 49) bg.reset();
        if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          (p[k] == 38 ? fg : bg) = 0xFF000000u | p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
          k += 4;
        }
      }
      i = end + 1;
    } else {
      std::size_t length = 1;
      while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
      grid.back().push_back({text.substr(i, length), fg, bg});
      i += length;
    }
  }
  return grid;
}

// The band's pixels that a space or block shows in `cell`, where `band` is
// the band's colour; nothing for another character or a third colour.
std::optional<Mask> block_mask(const TerminalCell& cell, std::uint32_t band, std::uint32_t red) {
  static const std::map<std::string, int> blocks = {{" ", 0},      {"\u2588", 1}, {"\u258C", 2},
                                                    {"\u2590", 3}, {"\u2580", 4}, {"\u2584", 5}};
  const auto found = blocks.find(cell.character);
  if (found == blocks.end()) return std::nullopt;
  const auto is_band = [&](const std::optional<std::uint32_t>& colour) -> std::optional<bool> {
    if (colour == band) return true;
    if (colour == red) return false;
    return std::nullopt;
  };
  Mask mask{};
  for (int y = 0; y < cell_h; ++y)
    for (int x = 0; x < cell_w; ++x) {
      const int shape = found->second;
      const bool foreground = shape == 1 || (shape == 2 && x < 4) || (shape == 3 && x >= 4) || (shape == 4 && y < 8) ||
                              (shape == 5 && y >= 8);
      const std::optional<bool> b = is_band(foreground ? cell.fg : cell.bg);
      if (!b) return std::nullopt;
      mask[y][x] = *b;
    }
  return mask;
}

// The .utf8ans after `frame`, played by cat in tmux's 80x30 pane and read
// back with its colours, each cell against the screen: text in its
// character and the screen's own colours, (243, 121, 121) on (40, 0, 0) or
// (0, 0, 0) on the band's (162, 60, 60); a cell without text a block in the
// band's and the background's colours that fits the edge best.
void expect_tmux_shows_the_screen(const Art& art, std::int64_t frame) {
  if (!installed("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  const std::string file = art.path("advert.utf8ans").string();
  ASSERT_EQ(art.run({"--frame", std::to_string(frame), "-o", file}).status, 0);
  const std::string socket = art.path("tmux.socket").string(), config = art.path("tmux.conf").string();
  std::ofstream(config) << "set -g status off\n";
  const std::string tmux = "env LC_ALL=C.UTF-8 tmux -u -S " + quoted(socket) + " -f " + quoted(config);
  // cat, then a title for the pane, which tmux takes in the same stream, once
  // it has drawn all before it; the pane stays until the server ends.
  const std::string play = "cat " + quoted(file) + "; printf '\\033]2;shown\\033\\\\'; sleep 60";
  ASSERT_EQ(std::system((tmux + " new-session -d -x 80 -y 30 " + quoted(play)).c_str()), 0);
  std::string title;
  for (int tries = 0; tries < 2000 && title != "shown\n"; ++tries) {
    if (tries > 0) usleep(10000);
    title = output_of(tmux + " display-message -p '#{pane_title}'");
  }
  const std::string capture = output_of(tmux + " capture-pane -p -e -N");
  EXPECT_EQ(std::system((tmux + " kill-server").c_str()), 0);
  ASSERT_EQ(title, "shown\n") << "the pane's title after cat";

  const auto grid = parse_capture(capture);
  ASSERT_GE(grid.size(), static_cast<std::size_t>(rows));
  const Screen screen = screen_after(frame, art.message);
  const std::vector<std::string> text_rows = message_file::rows(art.message);
  constexpr std::uint32_t background = 0xFF280000, band = 0xFFA23C3C, text = 0xFFF37979, text_on_band = 0xFF000000;
  const std::vector<Mask> shapes = block_shapes(filled(), half(true), half(false));
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    ASSERT_EQ(grid[r].size(), static_cast<std::size_t>(columns)) << "row " << r;
    // The row's characters as the text file has them, filled up with spaces.
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text_rows[r].size();) {
      std::size_t length = 1;
      while (i + length < text_rows[r].size() && (static_cast<unsigned char>(text_rows[r][i + length]) & 0xC0) == 0x80)
        ++length;
      characters.push_back(text_rows[r].substr(i, length));
      i += length;
    }
    characters.resize(columns, " ");
    for (int c = 0; c < columns; ++c) {
      const ScreenCell& cell = screen[r][c];
      const TerminalCell& shown = grid[r][c];
      std::string why;
      if (cell.text) {
        const bool on_band = cell.band_pixels() > cell_w * cell_h / 2;
        const std::uint32_t fg = on_band ? text_on_band : text, bg = on_band ? band : background;
        const std::optional<Mask> as_block = block_mask(shown, fg, bg);
        const std::optional<Mask> expected_block = block_mask({characters[c], fg, bg}, fg, bg);
        if (expected_block) {
          // A block of the text may stand as its complement in swapped colours.
          if (as_block != expected_block) why = "the text's block " + characters[c] + " shows as " + shown.character;
        } else if (shown.character != characters[c] || shown.fg != fg || shown.bg != bg) {
          why = "shows " + shown.character + " for " + characters[c] + " or not in the text's colours";
        }
      } else {
        const std::optional<Mask> mask = block_mask(shown, band, background);
        why =
            mask ? check_block(*mask, cell, shapes) : "'" + shown.character + "' is not a block in the band's colours";
      }
      if (!why.empty() && ++wrong <= 10) ADD_FAILURE() << "row " << r << ", column " << c << ": " << why;
    }
  }
  EXPECT_EQ(wrong, 0) << "cells that differ from the screen";
}

TEST(AnsiArtExport, TmuxShowsTheStockUtf8AnsAsTheScreen) { expect_tmux_shows_the_screen(Art(), 300); }

TEST(AnsiArtExport, TmuxShowsABoardsUtf8AnsAsTheScreen) { expect_tmux_shows_the_screen(Art(ADVERT_BOARD_TEXT), 1000); }

}  // namespace
