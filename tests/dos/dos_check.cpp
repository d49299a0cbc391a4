// SPDX-License-Identifier: MIT
// Checks what ADVERT.COM showed and wrote when run in DOSBox.
//
//   dos_check picture SHOT.xwd [PNG [ROWS.txt]]
//                                      a screenshot (xwd) of the running program;
//                                      PNG receives the found picture; with ROWS,
//                                      a board's text (UTF-8, a line a screen row)
//                                      in place of the program's own message
//   dos_check bands SHOT.xwd [PNG]     the same without the message, as shown
//                                      when standard output is redirected
//   dos_check message MSG.TXT          the program's redirected standard output
//
// Exit status 0 when the check passes, 1 when it fails, 2 on a usage or file
// error; the reasons go to standard error.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "dressing/palette.h"
#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/png.h"
#include "platform/screen.h"
#include "softpc/font/console_font.h"
#include "tests/support/files.h"
#include "tests/support/reference.h"
#include "tests/support/xwd.h"

namespace {

using screen::height;
using screen::width;
constexpr int frame_period = 2048;

// The colour values the picture may hold: background, text, band, text over a band.
constexpr std::array<int, 4> colour_values = {0, 7, 8, 15};
constexpr int plane_3 = 8;
constexpr int text_planes = 7;

// DAC entry i as the emulator shows it: 6-bit components widened to 8 bits.
std::uint32_t shown_colour(int entry) {
  auto widen = [](std::uint32_t v) { return v << 2 | v >> 4; };
  const std::uint8_t* c = &advert::palette[3 * entry];
  return widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]);
}

// The colour value of each shown colour; -1 for any other colour.
int colour_value_of(std::uint32_t rgb) {
  for (int v : colour_values)
    if (shown_colour(v) == rgb) return v;
  return -1;
}

// Where the 640x480 picture lies in the screenshot: its top-left pixel is a
// band pixel (every row's left band is at least one pixel wide and row 0 has
// no text), and all of it is in the four colours.
std::optional<std::pair<int, int>> find_picture(const xwd::Image& shot) {
  const std::uint32_t band = shown_colour(plane_3);
  for (int y0 = 0; y0 + height <= shot.height; ++y0)
    for (int x0 = 0; x0 + width <= shot.width; ++x0) {
      if (shot.at(x0, y0) != band) continue;
      bool all = true;
      for (int y = 0; y < height && all; ++y)
        for (int x = 0; x < width && all; ++x) all = colour_value_of(shot.at(x0 + x, y0 + y)) >= 0;
      if (all) return std::pair{x0, y0};
    }
  return std::nullopt;
}

// The edge widths that a row's band pixels show, if they form the three bands.
std::optional<reference::RowWidths> measured_widths(const std::vector<int>& values, int y) {
  std::vector<std::pair<int, int>> runs;  // [begin, end)
  for (int x = 0; x < width;) {
    if (!(values[y * width + x] & plane_3)) {
      ++x;
      continue;
    }
    int begin = x;
    while (x < width && (values[y * width + x] & plane_3)) ++x;
    runs.emplace_back(begin, x);
  }
  if (runs.size() != 3 || runs[0].first != 0 || runs[2].second != width) return std::nullopt;
  // Left band 0..wL-1, centre band 312-wCL..327+wCR, right band 624-wR..639.
  return reference::RowWidths{runs[0].second, 624 - runs[2].first, 312 - runs[1].first, runs[1].second - 1 - 327};
}

bool same(const reference::RowWidths& a, const reference::RowWidths& b) {
  return a.left == b.left && a.right == b.right && a.centre_left == b.centre_left && a.centre_right == b.centre_right;
}

// Cells of the console that the message puts a visible character in, written
// as the console would: CR to column 0, LF down, wrap after column 79.
std::vector<bool> message_ink_cells() {
  std::vector<bool> ink(screen::text_columns * screen::text_rows, false);
  int row = 0, column = 0;
  for (int i = 0; i < advert::message_length; ++i) {
    const auto c = static_cast<unsigned char>(advert::message[i]);
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      ++row;
    } else {
      if (row < screen::text_rows)
        ink[row * screen::text_columns + column] = std::any_of(
            std::begin(pc::console_font[c]), std::end(pc::console_font[c]), [](std::uint8_t b) { return b != 0; });
      if (++column == screen::text_columns) column = 0, ++row;
    }
  }
  return ink;
}

// Cells of a board's text file that hold a character other than the space,
// every one of which the console font draws with ink.
std::optional<std::vector<bool>> board_ink_cells(const std::string& path) {
  auto file = files::read(path);
  if (!file) return std::nullopt;
  std::vector<bool> ink(screen::text_columns * screen::text_rows, false);
  int row = 0, column = 0;
  for (std::uint8_t byte : *file) {
    if (byte == '\n') {
      ++row, column = 0;
    } else if ((byte & 0xC0) != 0x80) {  // a character's first byte in UTF-8
      if (row < screen::text_rows && column < screen::text_columns)
        ink[row * screen::text_columns + column] = byte != ' ';
      ++column;
    }
  }
  return ink;
}

int check_picture(const std::string& shot_path, const std::string& png_path, bool with_message,
                  const std::string& rows_path) {
  auto file = files::read(shot_path);
  if (!file) return std::fprintf(stderr, "cannot read %s\n", shot_path.c_str()), 2;
  std::string error;
  auto shot = xwd::parse(*file, error);
  if (!shot) return std::fprintf(stderr, "%s: %s\n", shot_path.c_str(), error.c_str()), 2;

  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      if (shown_colour(colour_values[a]) == shown_colour(colour_values[b]))
        return std::fprintf(stderr, "colour values %d and %d look alike: the picture cannot be read\n",
                            colour_values[a], colour_values[b]),
               2;

  auto origin = find_picture(*shot);
  if (!origin) {
    std::fprintf(stderr, "no 640x480 picture in the colours of DAC entries 0, 7, 8 and 15 in the %dx%d screenshot\n",
                 shot->width, shot->height);
    return 1;
  }
  std::printf("picture found at %d,%d of the %dx%d screenshot\n", origin->first, origin->second, shot->width,
              shot->height);

  std::vector<int> values(width * height);
  std::vector<std::uint32_t> pixels(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      pixels[y * width + x] = shot->at(origin->first + x, origin->second + y);
      values[y * width + x] = colour_value_of(pixels[y * width + x]);
    }
  if (!png_path.empty()) {
    try {
      formats::write_png(png_path, pixels.data(), width, height);
    } catch (const atomic_file::WriteError& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }

  int failures = 0;

  // Bands: every row shows the three bands, and one frame of the animation
  // has exactly these widths in every row.
  std::vector<reference::RowWidths> rows(height);
  int broken_rows = 0;
  for (int y = 0; y < height; ++y) {
    auto w = measured_widths(values, y);
    if (w) {
      rows[y] = *w;
    } else if (broken_rows++ < 10) {
      std::fprintf(stderr, "row %d: the band pixels are not three bands\n", y);
    }
  }
  std::vector<int> frames;
  for (int n = 1; n <= frame_period && !broken_rows; ++n) {
    const std::uint32_t a = reference::frame_phase_a(n), b = reference::frame_phase_b(n);
    int y = 0;
    while (y < height && same(rows[y], reference::row_widths(a, b, y))) ++y;
    if (y == height) frames.push_back(n);
  }
  if (broken_rows) {
    std::fprintf(stderr, "%d rows do not show the three bands\n", broken_rows);
    ++failures;
  } else if (frames.empty()) {
    // The frame that agrees with most rows, to tell a torn picture from a wrong one.
    int best = 0, best_rows = -1;
    for (int n = 1; n <= frame_period; ++n) {
      int agree = 0;
      for (int y = 0; y < height; ++y)
        agree += same(rows[y], reference::row_widths(reference::frame_phase_a(n), reference::frame_phase_b(n), y));
      if (agree > best_rows) best = n, best_rows = agree;
    }
    std::fprintf(stderr,
                 "the bands are no frame of the animation: frame %d (mod 2048) agrees best, in %d of 480 rows\n", best,
                 best_rows);
    ++failures;
  } else {
    std::printf("the bands are those of frame %d (mod 2048)\n", frames.front());
  }

  // Text: ink in exactly the cells where the message has a visible character.
  std::vector<bool> want =
      with_message ? message_ink_cells() : std::vector<bool>(screen::text_columns * screen::text_rows);
  if (!rows_path.empty()) {
    auto board = board_ink_cells(rows_path);
    if (!board) return std::fprintf(stderr, "cannot read %s\n", rows_path.c_str()), 2;
    want = *board;
  }
  int wrong_cells = 0;
  for (int row = 0; row < screen::text_rows; ++row)
    for (int column = 0; column < screen::text_columns; ++column) {
      bool ink = false;
      for (int y = 0; y < screen::cell_height; ++y)
        for (int x = 0; x < screen::cell_width; ++x)
          ink |= (values[(row * screen::cell_height + y) * width + column * screen::cell_width + x] & text_planes) != 0;
      if (ink != want[row * screen::text_columns + column]) {
        if (wrong_cells++ < 10)
          std::fprintf(stderr, "console row %d column %d: %s\n", row, column,
                       ink ? "ink where the message has none" : "no ink where the message has a character");
      }
    }
  if (wrong_cells) {
    std::fprintf(stderr, "%d console cells are wrong\n", wrong_cells);
    ++failures;
  } else if (with_message) {
    std::printf("ink in exactly the message's %d visible cells\n",
                static_cast<int>(std::count(want.begin(), want.end(), true)));
  } else {
    std::printf("no ink anywhere\n");
  }
  return failures ? 1 : 0;
}

int check_message(const std::string& path) {
  auto file = files::read(path);
  if (!file) return std::fprintf(stderr, "cannot read %s\n", path.c_str()), 2;
  const std::vector<std::uint8_t> want(advert::message, advert::message + advert::message_length);
  if (*file == want) {
    std::printf("%s holds the %d message bytes\n", path.c_str(), advert::message_length);
    return 0;
  }
  auto first_difference = std::mismatch(want.begin(), want.end(), file->begin(), file->end()).first;
  std::fprintf(stderr, "%s has %zu bytes, the message %d; they differ from byte %td on\n", path.c_str(), file->size(),
               advert::message_length, first_difference - want.begin());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args.size() <= 4 && (args[0] == "picture" || args[0] == "bands"))
    return check_picture(args[1], args.size() >= 3 ? args[2] : "", args[0] == "picture",
                         args.size() == 4 ? args[3] : "");
  if (args.size() == 2 && args[0] == "message") return check_message(args[1]);
  std::fprintf(stderr, "usage: dos_check picture|bands SHOT.xwd [PNG [ROWS.txt]] | dos_check message MSG.TXT\n");
  return 2;
}
