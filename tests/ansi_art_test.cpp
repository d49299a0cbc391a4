// SPDX-License-Identifier: MIT
// The ANSI art library: the cells made from a screen's colour values, the
// colours chosen from the ANSI palette, the two encodings of small pictures
// byte for byte, and the SAUCE record's layout.
#include "frontends/formats/ansi_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/formats/sauce.h"

namespace {

using namespace formats;
using ansi_art::Cell;

// The screen's colours as the advert's palette gives them.
ansi_art::Colours advert_colours() {
  ansi_art::Colours colours{};
  colours[0] = 0xFF280000;   // background
  colours[7] = 0xFFF37979;   // text
  colours[8] = 0xFFA23C3C;   // band
  colours[15] = 0xFF000000;  // text over a band
  return colours;
}

struct Screen {
  std::vector<std::uint8_t> values = std::vector<std::uint8_t>(screen::pixels, 0);
  std::uint8_t characters[screen::text_rows][screen::text_columns];
  Screen() {
    for (auto& row : characters)
      for (auto& c : row) c = ' ';
  }
  // Sets bit `bit` of the pixels of cell (row, column) where `where(x, y)`.
  template <typename Where>
  void set(int row, int column, std::uint8_t bit, Where where) {
    for (int y = 0; y < screen::cell_height; ++y)
      for (int x = 0; x < screen::cell_width; ++x)
        if (where(x, y))
          values[(row * screen::cell_height + y) * screen::width + column * screen::cell_width + x] |= bit;
  }
};

TEST(AnsiArt, CellsFollowTheBandAndTheText) {
  Screen s;
  struct Case {
    const char* what;
    int column;
    bool (*band)(int x, int y);
    bool text;
    Cell expected;
  };
  const Case cases[] = {
      {"no band", 0, [](int, int) { return false; }, false, {ansi_art::space, 8, 0}},
      {"all band", 1, [](int, int) { return true; }, false, {ansi_art::space, 0, 8}},
      {"band on the left", 2, [](int x, int) { return x < 4; }, false, {ansi_art::left_half, 8, 0}},
      {"band on the right", 3, [](int x, int) { return x >= 4; }, false, {ansi_art::left_half, 0, 8}},
      {"band above", 4, [](int, int y) { return y < 8; }, false, {ansi_art::upper_half, 8, 0}},
      {"band below", 5, [](int, int y) { return y >= 8; }, false, {ansi_art::upper_half, 0, 8}},
      {"edge at 3 then 5: the left half is nearest",
       6,
       [](int x, int y) { return x < (y < 8 ? 3 : 5); },
       false,
       {ansi_art::left_half, 8, 0}},
      {"edge at 1: the red is nearest", 7, [](int x, int) { return x < 1; }, false, {ansi_art::space, 8, 0}},
      {"a tie: the space first", 8, [](int x, int y) { return x < 4 && y < 8; }, false, {ansi_art::space, 8, 0}},
      {"text, band over 65 pixels", 9, [](int x, int y) { return y * 8 + x <= 64; }, true, {'A', 15, 8}},
      {"text, band over 64 pixels", 10, [](int x, int y) { return y * 8 + x < 64; }, true, {'A', 7, 0}},
      {"text, no band", 11, [](int, int) { return false; }, true, {'A', 7, 0}},
  };
  for (const Case& c : cases) {
    s.set(0, c.column, 8, c.band);
    if (c.text) {
      s.characters[0][c.column] = 'A';
      s.set(0, c.column, 7, [](int x, int y) { return x == 3 && y == 5; });
    }
  }
  const ansi_art::Picture picture =
      ansi_art::picture_of(s.values.data(), s.characters, ansi_art::terminal_upper_half_rows);
  for (const Case& c : cases) {
    const Cell& got = picture.rows[0][c.column];
    EXPECT_EQ(got, c.expected) << c.what << ": " << int(got.character) << " " << int(got.foreground) << " on "
                               << int(got.background);
  }
  EXPECT_TRUE(picture.has_text[0]);
  EXPECT_FALSE(picture.has_text[1]);

  // With the VGA font's upper half block of 7 rows, a band over the upper 7
  // rows is that block, and one over the upper 8 too (8 misses against 16).
  Screen vga;
  vga.set(0, 0, 8, [](int, int y) { return y < 7; });
  vga.set(0, 1, 8, [](int, int y) { return y < 8; });
  vga.set(0, 2, 8, [](int, int y) { return y >= 7; });
  const ansi_art::Picture seven =
      ansi_art::picture_of(vga.values.data(), vga.characters, ansi_art::vga_upper_half_rows);
  EXPECT_EQ(seven.rows[0][0], (Cell{ansi_art::upper_half, 8, 0}));
  EXPECT_EQ(seven.rows[0][1], (Cell{ansi_art::upper_half, 8, 0}));
  EXPECT_EQ(seven.rows[0][2], (Cell{ansi_art::upper_half, 0, 8}));
}

TEST(AnsiArt, TheRowsWithTextAreFromTheFirstToTheLast) {
  ansi_art::Picture picture;
  EXPECT_EQ(ansi_art::text_rows(picture).first, 0);
  EXPECT_EQ(ansi_art::text_rows(picture).count, 1);
  picture.has_text[3] = picture.has_text[7] = true;
  EXPECT_EQ(ansi_art::text_rows(picture).first, 3);
  EXPECT_EQ(ansi_art::text_rows(picture).count, 5);
}

TEST(AnsiArt, TheAdvertsColoursTakeTheNearestOfTheAnsiPalette) {
  const ansi_art::Colours colours = advert_colours();
  EXPECT_EQ(ansi_art::nearest_ansi(colours[0]), 0);   // black
  EXPECT_EQ(ansi_art::nearest_ansi(colours[7]), 9);   // bright red
  EXPECT_EQ(ansi_art::nearest_ansi(colours[8]), 1);   // red
  EXPECT_EQ(ansi_art::nearest_ansi(colours[15]), 0);  // black
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ansi_art::nearest_ansi(ansi_art::ansi_palette[i]), i);
  EXPECT_EQ(ansi_art::nearest_ansi(0xFFFFFFFF), 15);
  EXPECT_EQ(ansi_art::nearest_ansi(0xFF0000FF), 4);
}

// A row of cells: `first`, then the rest drawn with `rest`.
ansi_art::Picture one_row(std::vector<Cell> first, Cell rest) {
  ansi_art::Picture picture;
  first.resize(screen::text_columns, rest);
  std::copy(first.begin(), first.end(), picture.rows[0].begin());
  for (int row = 1; row < screen::text_rows; ++row) picture.rows[row].fill(rest);
  return picture;
}

TEST(AnsiArt, AnsColoursAreWrittenOnlyWhereTheyChangeAndAsShortAsTheyGo) {
  const ansi_art::Picture picture =
      one_row({{'A', 7, 0}, {'B', 7, 0}, {'C', 15, 8}, {ansi_art::left_half, 8, 0}}, {ansi_art::space, 8, 0});
  const ansi_art::Ansi art = ansi_art::ans(picture, {0, 1}, advert_colours());
  // Bright red on black opens with the reset; black on red must drop the
  // bold, by a reset; the band's left half is the right half in black on the
  // red that stands; the black that follows is full blocks in the same black.
  EXPECT_EQ(art.bytes, "\x1b[0;1;31mAB\x1b[0;30;41mC\xDE" + std::string(76, '\xDB') + "\x1b[0m");
  EXPECT_FALSE(art.ice_colours);

  // Two rows whole: the second follows the first without a line break.
  const ansi_art::Ansi two = ansi_art::ans(one_row({}, {ansi_art::space, 8, 0}), {0, 2}, advert_colours());
  EXPECT_EQ(two.bytes, "\x1b[0m" + std::string(160, ' ') + "\x1b[0m");
}

TEST(AnsiArt, ABrightBackgroundTakesIceColoursOnlyWhereNoOtherDrawingShowsIt) {
  ansi_art::Colours colours = advert_colours();
  colours[8] = 0xFFFFFFFF;  // a band in white, the bright 15
  // A cell of the band alone is a full block in bright white.
  const ansi_art::Ansi blocks = ansi_art::ans(one_row({}, {ansi_art::space, 0, 8}), {0, 1}, colours);
  EXPECT_EQ(blocks.bytes, "\x1b[0;1m" + std::string(80, '\xDB') + "\x1b[0m");
  EXPECT_FALSE(blocks.ice_colours);
  // Text over it needs white behind black: blink, read as a bright background.
  const ansi_art::Ansi text = ansi_art::ans(one_row({{'A', 15, 8}}, {ansi_art::space, 0, 8}), {0, 1}, colours);
  EXPECT_EQ(text.bytes.substr(0, 13), "\x1b[0;5;30;47mA");
  EXPECT_TRUE(text.ice_colours);
}

TEST(AnsiArt, Utf8AnsHasTheScreensColoursInTwentyFourBits) {
  const ansi_art::Picture picture =
      one_row({{'A', 7, 0}, {ansi_art::left_half, 8, 0}, {0x84, 7, 0}}, {ansi_art::space, 8, 0});
  const std::string text = ansi_art::utf8ans(picture, {0, 2}, advert_colours());
  const std::string first_row =
      "\x1b[0;38;2;243;121;121;48;2;40;0;0mA\x1b[38;2;162;60;60m\u258C\x1b[38;2;243;121;121m\u00E4" +
      std::string(77, ' ') + "\x1b[0m\r\n";
  const std::string second_row = "\x1b[48;2;40;0;0m" + std::string(80, ' ') + "\x1b[0m";
  EXPECT_EQ(text, first_row + second_row);
}

TEST(AnsiArt, TheSauceRecordHasItsFieldsWhereTheFormatPutsThem) {
  sauce::Ansi fields;
  fields.title = "Punainen Kaista BBS, solmut 1 ja 2: ZModem";  // 42: cut to 35
  fields.author = "Sysop";
  fields.group = "ToveriNet";
  fields.date = "20240615";
  fields.file_size = 0x01020304;
  fields.rows = 25;
  const std::string r = sauce::record(fields);
  ASSERT_EQ(r.size(), 129u);
  EXPECT_EQ(r[0], '\x1A');
  EXPECT_EQ(r.substr(1, 7), "SAUCE00");
  EXPECT_EQ(r.substr(8, 35), "Punainen Kaista BBS, solmut 1 ja 2:");
  EXPECT_EQ(r.substr(43, 20), "Sysop               ");
  EXPECT_EQ(r.substr(63, 20), "ToveriNet           ");
  EXPECT_EQ(r.substr(83, 8), "20240615");
  EXPECT_EQ(r.substr(91, 4), std::string("\x04\x03\x02\x01"));
  EXPECT_EQ(r[95], 1);                                         // data type: character
  EXPECT_EQ(r[96], 1);                                         // file type: ANSi
  EXPECT_EQ(r.substr(97, 4), std::string("\x50\0\x19\0", 4));  // 80 columns, 25 rows
  EXPECT_EQ(r.substr(101, 5), std::string(5, '\0'));           // TInfo3, TInfo4, no comments
  EXPECT_EQ(r[106], 0x12);                                     // 8-pixel letters, square pixels
  EXPECT_EQ(r.substr(107), std::string("IBM VGA") + std::string(15, '\0'));

  fields.ice_colours = true;
  EXPECT_EQ(sauce::record(fields)[106], 0x13);
}

TEST(AnsiArt, SauceDatesAreCenturyYearMonthDay) {
  std::tm day{};
  day.tm_year = 1994 - 1900, day.tm_mon = 0, day.tm_mday = 9, day.tm_hour = 12, day.tm_isdst = -1;
  EXPECT_EQ(sauce::date_of(std::mktime(&day)), "19940109");
}

}  // namespace
