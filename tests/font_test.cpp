// SPDX-License-Identifier: MIT
// The embedded console font checked against what any 8x16 rendering of code
// page 437 must look like, whichever PSF font it was generated from.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "softpc/font/console_font.h"

namespace {

constexpr int rows = 16;

// One byte per row of pixels, with bit 7 as the leftmost column. Neither index is checked: ch must
// be 0 to 255 and r 0 to 15.
std::uint8_t row(int ch, int r) { return pc::console_font[ch][r]; }

int ink(int ch, int r) { return std::popcount(row(ch, r)); }

// Ranges from 0 for a blank glyph to 128 for a solid one, 16 rows of 8 pixels.
int ink(int ch) {
  int n = 0;
  for (int r = 0; r < rows; ++r) n += ink(ch, r);
  return n;
}

// Both ends are included, here and in the other helpers that take a range of rows. An empty range,
// with from above to, counts as blank.
bool blank_rows(int ch, int from, int to) {
  for (int r = from; r <= to; ++r)
    if (row(ch, r) != 0) return false;
  return true;
}

bool has_ink(int ch, int from, int to) { return !blank_rows(ch, from, to); }

// A blank glyph gives 16, one past the last row, so the result must be checked before it is used
// as a row index.
int first_ink_row(int ch) {
  for (int r = 0; r < rows; ++r)
    if (row(ch, r)) return r;
  return rows;
}

// A blank glyph gives -1. Together with 16 from first_ink_row, that makes a loop from first to
// last run no times.
int last_ink_row(int ch) {
  for (int r = rows - 1; r >= 0; --r)
    if (row(ch, r)) return r;
  return -1;
}

// With the default bounds the whole glyph must repeat one byte, which is how the full block and
// the vertical lines are recognised.
bool every_row(int ch, std::uint8_t bits, int from = 0, int to = rows - 1) {
  for (int r = from; r <= to; ++r)
    if (row(ch, r) != bits) return false;
  return true;
}

bool some_row(int ch, std::uint8_t bits) {
  for (int r = 0; r < rows; ++r)
    if (row(ch, r) == bits) return true;
  return false;
}

// Separate stretches of ink in one row of pixels.
int runs(std::uint8_t bits) { return std::popcount(static_cast<std::uint8_t>(bits & ~(bits >> 1))); }

// Lays the rows over each other, so that runs() on the result counts shapes standing side by side
// even when they do not fill the same rows.
std::uint8_t rows_or(int ch, int from, int to) {
  std::uint8_t all = 0;
  for (int r = from; r <= to; ++r) all |= row(ch, r);
  return all;
}

// Pixels of ink in column c (0 = leftmost).
int column_ink(int ch, int c) {
  int n = 0;
  // The shift binds tighter than the mask, so this adds one bit per row: column 0 is bit 7 and
  // column 7 is bit 0.
  for (int r = 0; r < rows; ++r) n += row(ch, r) >> (7 - c) & 1;
  return n;
}

// Groups of consecutive rows with ink.
int bands(int ch) {
  int n = 0;
  // Counts the rows where ink begins. Row 0 has nothing above it, and testing r == 0 first keeps
  // the code from reading row -1. Ink in rows 3, 4 and 9 gives 2.
  for (int r = 0; r < rows; ++r) n += row(ch, r) != 0 && (r == 0 || row(ch, r - 1) == 0);
  return n;
}

// Ink per row never shrinks going down (or up) through one band of rows.
bool rows_widen(int ch, bool downwards) {
  // Stops one short of the last inked row because each pass compares r with r + 1. Equal
  // neighbours pass, so a triangle may have steps two rows high.
  for (int r = first_ink_row(ch); r < last_ink_row(ch); ++r)
    if (downwards ? ink(ch, r + 1) < ink(ch, r) : ink(ch, r + 1) > ink(ch, r)) return false;
  // A blank glyph skips the loop and has 0 bands, so it fails here instead of passing for want of
  // rows to compare.
  return bands(ch) == 1;
}

// Ink per column never shrinks going right (or left) through the inked columns.
bool columns_grow(int ch, bool rightwards) {
  int first = 0;
  while (first < 8 && column_ink(ch, first) == 0) ++first;
  int last = 7;
  while (last >= 0 && column_ink(ch, last) == 0) --last;
  // A blank glyph leaves first at 8 and last at -1, and a single inked column leaves them equal.
  // Neither can show growth, so both fail.
  if (first >= last) return false;
  // For column inks of 2, 4, 6 this passes rightwards and fails leftwards. Equal neighbours are
  // allowed, and a gap between inked columns fails in both directions.
  for (int c = first; c < last; ++c)
    if (rightwards ? column_ink(ch, c + 1) < column_ink(ch, c) : column_ink(ch, c + 1) > column_ink(ch, c))
      return false;
  return true;
}

// The accented letter is the plain one with two dots added above it.
bool plain_with_two_dots(int accented, int plain) {
  const int top = first_ink_row(plain);
  // A blank plain letter gives 16, and one that starts in row 0 or 1 is refused for leaving fewer
  // than two rows above it.
  if (top < 2 || top >= rows) return false;
  for (int r = top; r < rows; ++r)
    if (row(accented, r) != row(plain, r)) return false;
  // The rows above the letter are merged before counting, so dots two rows high still count as
  // two, while a bar or a single accent gives 1 and fails.
  return has_ink(accented, 0, top - 1) && runs(rows_or(accented, 0, top - 1)) == 2;
}

// One line of text per row, leftmost pixel first, for the failure messages.
std::string picture(int ch) {
  std::string s;
  for (int r = 0; r < rows; ++r) {
    for (int b = 7; b >= 0; --b) s += (row(ch, r) >> b & 1) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// `ch` serves the test's name and the picture printed on failure. `holds` is a plain function
// pointer, so its lambda can't capture `ch` and has to name the character again; the two must be
// kept in step.
struct Fact {
  int ch;
  const char* what;
  bool (*holds)();
};

// GoogleTest finds this by argument type and prints the sentence in place of the struct's raw
// bytes.
void PrintTo(const Fact& f, std::ostream* os) { *os << f.what; }

// Facts about letters are relative: the rows of x supply the x-height and the baseline, so no
// font's exact metrics are built in. Shades are held to order and rough density, with 64 of 128
// pixels being exactly half.
const Fact facts[] = {
    {0x00, "00h is blank", [] { return ink(0x00) == 0; }},
    {0x20, "space is blank", [] { return ink(0x20) == 0; }},
    {0xFF, "non-breaking space is blank", [] { return ink(0xFF) == 0; }},
    {0xDB, "full block is all ink", [] { return every_row(0xDB, 0xFF); }},
    {0xDC, "lower half block is ink in rows 8-15 only",
     [] { return every_row(0xDC, 0x00, 0, 7) && every_row(0xDC, 0xFF, 8, 15); }},
    {0xDF, "upper half block is ink in rows 0-7 only",
     [] { return every_row(0xDF, 0xFF, 0, 7) && every_row(0xDF, 0x00, 8, 15); }},
    {0xDD, "left half block is the left four columns", [] { return every_row(0xDD, 0xF0); }},
    {0xDE, "right half block is the right four columns", [] { return every_row(0xDE, 0x0F); }},
    {0xB0, "light shade is lighter than medium shade", [] { return ink(0xB0) > 0 && ink(0xB0) < ink(0xB1); }},
    {0xB1, "medium shade is about half ink", [] { return ink(0xB1) >= 48 && ink(0xB1) <= 80; }},
    {0xB2, "dark shade is between medium shade and full block",
     [] { return ink(0xB2) > ink(0xB1) && ink(0xB2) < 128; }},
    {'_', "underscore has ink only in the bottom rows", [] { return blank_rows('_', 0, 11) && has_ink('_', 12, 15); }},
    {'-', "hyphen has ink only in the middle rows",
     [] { return blank_rows('-', 0, 4) && blank_rows('-', 11, 15) && bands('-') == 1 && ink('-') >= 3; }},
    {'.', "full stop has ink only in the lower half", [] { return blank_rows('.', 0, 7) && has_ink('.', 8, 15); }},
    {'\'', "apostrophe has ink only in the upper half", [] { return has_ink('\'', 0, 7) && blank_rows('\'', 8, 15); }},
    {'|', "vertical bar is one tall narrow line",
     [] {
       const int top = first_ink_row('|');
       const int bottom = last_ink_row('|');
       // The height test comes first: a blank glyph gives -1 - 16 = -17 and stops there, before
       // row 16 would be read. A difference of 9 means at least ten rows.
       return bottom - top >= 9 && every_row('|', row('|', top), top, bottom) && ink('|', top) <= 2;
     }},
    {'=', "equals sign is two lines", [] { return bands('=') == 2 && runs(rows_or('=', 0, 15)) == 1; }},
    {'A', "A has ink in both halves", [] { return has_ink('A', 0, 7) && has_ink('A', 8, 15); }},
    {'a', "a has no ink above the x-height", [] { return first_ink_row('a') >= first_ink_row('x'); }},
    {'b', "b rises above the x-height", [] { return first_ink_row('b') < first_ink_row('x'); }},
    {'d', "d rises above the x-height", [] { return first_ink_row('d') < first_ink_row('x'); }},
    {'l', "l rises above the x-height", [] { return first_ink_row('l') < first_ink_row('x'); }},
    {'g', "g descends below the baseline", [] { return last_ink_row('g') > last_ink_row('x'); }},
    {'p', "p descends below the baseline", [] { return last_ink_row('p') > last_ink_row('x'); }},
    {'y', "y descends below the baseline", [] { return last_ink_row('y') > last_ink_row('x'); }},
    {'o', "o sits on the baseline", [] { return last_ink_row('o') == last_ink_row('x'); }},
    {0x84, "a-umlaut is a with two dots above", [] { return plain_with_two_dots(0x84, 'a'); }},
    {0x94, "o-umlaut is o with two dots above", [] { return plain_with_two_dots(0x94, 'o'); }},
    {0x81, "u-umlaut is u with two dots above", [] { return plain_with_two_dots(0x81, 'u'); }},
    {0xC4, "light horizontal line spans the cell between blank edges",
     [] { return some_row(0xC4, 0xFF) && row(0xC4, 0) == 0 && row(0xC4, 15) == 0; }},
    {0xB3, "light vertical line runs from top to bottom",
     [] { return every_row(0xB3, row(0xB3, 0)) && runs(row(0xB3, 0)) == 1 && row(0xB3, 0) != 0xFF; }},
    {0xC5, "light cross reaches all four edges",
     [] { return some_row(0xC5, 0xFF) && row(0xC5, 0) != 0 && row(0xC5, 15) != 0; }},
    {0xDA, "light down-and-right corner reaches the bottom and right edges only",
     [] { return row(0xDA, 0) == 0 && row(0xDA, 15) != 0 && column_ink(0xDA, 7) > 0 && column_ink(0xDA, 0) == 0; }},
    {0xCD, "double horizontal line is two lines across the cell",
     [] {
       for (int r = 0; r < rows; ++r)
         if (row(0xCD, r) != 0 && row(0xCD, r) != 0xFF) return false;
       // The loop has already limited rows to empty or full width, so two bands mean two unbroken
       // lines, and the blank edge rows keep them off the neighbouring cells.
       return bands(0xCD) == 2 && row(0xCD, 0) == 0 && row(0xCD, 15) == 0;
     }},
    {0xBA, "double vertical line is two lines from top to bottom",
     [] { return every_row(0xBA, row(0xBA, 0)) && runs(row(0xBA, 0)) == 2; }},
    {0x1E, "up-pointing triangle widens downwards", [] { return rows_widen(0x1E, true); }},
    {0x1F, "down-pointing triangle widens upwards", [] { return rows_widen(0x1F, false); }},
    {0x10, "right-pointing pointer widens to the left", [] { return columns_grow(0x10, false); }},
    {0x11, "left-pointing pointer widens to the right", [] { return columns_grow(0x11, true); }},
};

class ConsoleFontFact : public testing::TestWithParam<Fact> {};

TEST_P(ConsoleFontFact, Holds) {
  const Fact& f = GetParam();
  EXPECT_TRUE(f.holds()) << f.what << ":\n" << picture(f.ch);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, ConsoleFontFact, testing::ValuesIn(facts),
                         [](const testing::TestParamInfo<Fact>& test) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so the sentence can't serve. The first entry becomes c00h_0,
                           // and the index keeps names distinct even if a character appears twice.
                           char name[16];
                           std::snprintf(name, sizeof name, "c%02Xh_%zu", static_cast<unsigned>(test.param.ch),
                                         test.index);
                           return std::string(name);
                         });

TEST(ConsoleFont, EveryCharacterButTheBlanksHasInk) {
  for (int ch = 0; ch < 256; ++ch) {
    if (ch == 0x00 || ch == 0x20 || ch == 0xFF) continue;
    EXPECT_GT(ink(ch), 0) << std::hex << ch << "h is blank";
  }
}

TEST(ConsoleFont, NoTwoCharactersLookTheSame) {
  std::vector<int> visible;
  // Leaves out the three blanks, which do look alike, at 00h, 20h and FFh. The remaining 253
  // characters make 31,878 pairs.
  for (int ch = 0x01; ch < 0xFF; ++ch)
    if (ch != 0x20) visible.push_back(ch);
  for (std::size_t i = 0; i < visible.size(); ++i)
    for (std::size_t j = i + 1; j < visible.size(); ++j) {
      bool same = true;
      for (int r = 0; r < rows; ++r) same = same && row(visible[i], r) == row(visible[j], r);
      EXPECT_FALSE(same) << std::hex << visible[i] << "h and " << visible[j] << "h share a glyph:\n"
                         << picture(visible[i]);
    }
}

}  // namespace
