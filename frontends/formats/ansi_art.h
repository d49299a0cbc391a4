// SPDX-License-Identifier: MIT
// The screen as ANSI art: 80 columns of character cells, each its code page
// 437 character in a foreground and a background colour, as boards show
// adverts to their callers. Two encodings of one picture: code page 437 with
// the 16 colours of the ANSI palette (.ans, with a SAUCE record, see
// sauce.h), and UTF-8 with the screen's own colours in 24 bits (.utf8ans).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace formats::ansi_art {

// Code page 437's space and blocks, which draw a cell without text.
inline constexpr std::uint8_t space = 0x20;
inline constexpr std::uint8_t full_block = 0xDB;
inline constexpr std::uint8_t lower_half = 0xDC;
inline constexpr std::uint8_t left_half = 0xDD;
inline constexpr std::uint8_t right_half = 0xDE;
inline constexpr std::uint8_t upper_half = 0xDF;

// One cell: its character and the 4-bit colour values (as the screen's
// pixels hold them) of the glyph's pixels and of the rest.
struct Cell {
  std::uint8_t character = space;
  std::uint8_t foreground = 0, background = 0;
  bool operator==(const Cell&) const = default;
};

using Row = std::array<Cell, screen::text_columns>;

struct Picture {
  std::array<Row, screen::text_rows> rows;
  std::array<bool, screen::text_rows> has_text{};  // a cell of the row shows text
};

// The rows of a cell that the upper half block covers, the lower half block
// the rest: in the IBM VGA font, which the .ans names for its renderers, 7 of
// the 16 (its lower half block is 9 rows high); in a terminal's block
// elements, which are drawn to the cell's exact halves, 8.
inline constexpr int vga_upper_half_rows = 7;
inline constexpr int terminal_upper_half_rows = screen::cell_height / 2;

// The screen's picture cell by cell, from the colour values of its 640x480
// pixels (row by row) and the console's characters.
//
// A cell whose pixels show text (any of planes 0-2 set) keeps its character.
// Its background is the band's (value 8) where the band (plane 3) covers more
// than half of the cell's pixels, the red (value 0) otherwise; the text has
// the value that text pixels take over that background (15 over the band,
// 7 over the red).
//
// A cell without text is drawn in the band's and the red's values with the
// space or a block (full, left, right, upper or lower half, the upper one
// `upper_half_rows` high) whose picture differs from the band's pixels in
// the fewest; at a tie the space and the full block before the left and
// right halves, and those before the upper and lower (the bands' edges run
// down the screen).
Picture picture_of(const std::uint8_t* values,
                   const std::uint8_t (&characters)[screen::text_rows][screen::text_columns], int upper_half_rows);

// The rows that a picture of `count` rows from the first with text covers,
// or of the whole screen when `count` is 0.
struct Rows {
  int first = 0, count = screen::text_rows;
};

// The first row with text and how many rows reach the last: the least that
// --rows may be. A picture without text needs one row, row 0.
Rows text_rows(const Picture& picture);

// The colour of each 4-bit value, 0xAARRGGBB (as pc::ColourTable).
using Colours = std::array<std::uint32_t, 16>;

// The 16 colours of the ANSI palette as DOS and ANSI renderers draw them
// (the VGA's text colours), in ANSI order: index i is SGR 30 + i, and 8-15
// the bright ones (SGR 1 with 30-37).
extern const std::array<std::uint32_t, 16> ansi_palette;

// The index in ansi_palette nearest to `colour`, by the distance the eye
// judges (CIELAB, CIE76). For the advert's four: the background (40, 0, 0)
// black, the text (243, 121, 121) bright red, the band (162, 60, 60) red,
// the text over a band (0, 0, 0) black. Plain distance in RGB would give the
// band brown (170, 85, 0), which reads as an orange band rather than a red
// one; CIELAB keeps its hue. Red and black are dark colours, so the
// background needs no bright colour and the file no iCE colours.
int nearest_ansi(std::uint32_t colour);

// The picture's rows as ANSI art in code page 437 and the ANSI palette
// (`colours` the screen's), as short as the sequences allow: a colour is
// written only when it changes, and only where the cell shows it; no cursor
// movement. Rows are written whole, so that the cursor's wrap after column
// 80 starts the next one: a line feed after a full row would leave a blank
// row on a terminal that wraps at once, as DOS and ANSI renderers do. The
// file opens with a reset within its first sequence and ends with ESC[0m.
struct Ansi {
  std::string bytes;
  bool ice_colours = false;  // a background needed a bright colour: blink means bright
};
Ansi ans(const Picture& picture, Rows rows, const Colours& colours);

// The same rows in UTF-8 with 24-bit colour (SGR 38;2 and 48;2), the screen's
// exact colours, for a terminal of 80 columns or more: each row ends with
// ESC[0m and, but for the last, CR LF, so that a wider terminal keeps its
// own colours past column 80.
std::string utf8ans(const Picture& picture, Rows rows, const Colours& colours);

}  // namespace formats::ansi_art
