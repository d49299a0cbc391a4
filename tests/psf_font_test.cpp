// SPDX-License-Identifier: MIT
// The console font reader on small PSF2 files made here: the header, the
// glyphs, and the Unicode table's UTF-8 with its sequences, and what it
// refuses. The build's own fonts are PSF1; a PSF2 font (.psfu) may be named
// in their place.
#include "softpc/font/psf_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaults describe a readable font, so a test changes just the field it is about. Nothing
// here checks that the fields agree: the glyph count comes from the table's length, and sixteen
// rows a glyph are written whatever height and bytes_per_glyph say.
struct Psf2 {
  std::uint32_t header_size = 32;
  std::uint32_t flags = 1;  // has a Unicode table
  std::uint32_t bytes_per_glyph = 16;
  std::uint32_t height = 16;
  std::uint32_t width = 8;
  // Each glyph's table entry, its closing FFh included.
  std::vector<std::string> table;

  Bytes bytes() const {
    Bytes b{0x72, 0xB5, 0x4A, 0x86};
    auto le32 = [&](std::uint32_t v) {
      for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    le32(0);  // version
    le32(header_size);
    le32(flags);
    le32(static_cast<std::uint32_t>(table.size()));
    le32(bytes_per_glyph);
    le32(height);
    le32(width);
    // The magic and seven fields fill exactly 32 bytes, so the default adds nothing. A header_size
    // of 40 adds eight EEh bytes, a value no glyph row holds, while one below 32 would cut fields
    // off.
    b.resize(header_size, 0xEE);
    // Glyph g: row r holds g * 16 + r.
    for (std::size_t g = 0; g < table.size(); ++g)
      for (int r = 0; r < 16; ++r) b.push_back(static_cast<std::uint8_t>(g * 16 + r));
    // Entries follow each other with nothing added between them, so an entry without its own FFh
    // runs on into the next one or into the end of the file.
    for (const std::string& entry : table) b.insert(b.end(), entry.begin(), entry.end());
    return b;
  }
};

// Three glyphs: A that also stands for A-umlaut; a shade with a sequence
// after it; a 4-byte code point, then A again, which the first glyph keeps.
Psf2 three_glyphs() {
  Psf2 font;
  // A hex escape takes in every hex digit after it, so each literal is split before a letter such
  // as a or A; joined, \xFE and a would be read as one number.
  font.table = {
      "A\xC3\x84\xFF",
      "\xE2\x96\x92\xFE"
      "a\xCC\x88\xFF",
      "\xF0\x9F\x98\x80"
      "A\xFF",
  };
  return font;
}

TEST(PsfFont, ReadsAPsf2FontsGlyphsAndItsUtf8Table) {
  psf::Font font = psf::parse(three_glyphs().bytes());
  ASSERT_EQ(font.glyphs.size(), 3u);
  // The 48 rows hold 0 to 47, each value once, so a swapped or shifted row cannot pass.
  for (std::size_t g = 0; g < 3; ++g)
    for (std::size_t r = 0; r < 16; ++r) EXPECT_EQ(font.glyphs[g][r], g * 16 + r) << "glyph " << g << " row " << r;

  struct Expected {
    char32_t cp;
    std::size_t glyph;
    // The code point that opens the glyph's table entry: for A-umlaut it is A.
    char32_t first;
  };
  for (const Expected& e : {Expected{U'A', 0, U'A'}, Expected{U'\u00C4', 0, U'A'}, Expected{U'\u2592', 1, U'\u2592'},
                            Expected{U'\U0001F600', 2, U'\U0001F600'}}) {
    auto it = font.glyph_of.find(e.cp);
    ASSERT_NE(it, font.glyph_of.end()) << std::hex << static_cast<unsigned>(e.cp);
    EXPECT_EQ(it->second.glyph, e.glyph) << std::hex << static_cast<unsigned>(e.cp);
    EXPECT_EQ(it->second.first, e.first) << std::hex << static_cast<unsigned>(e.cp);
  }
  // The sequence (a, combining diaeresis) is no single code point's glyph.
  EXPECT_FALSE(font.glyph_of.contains(U'a'));
  EXPECT_FALSE(font.glyph_of.contains(U'\u0308'));
  // A, A-umlaut, the shade and the 4-byte code point; the second A adds no entry.
  EXPECT_EQ(font.glyph_of.size(), 4u);
}

TEST(PsfFont, GlyphsStartWhereTheHeaderSaysItEnds) {
  Psf2 font = three_glyphs();
  font.header_size = 40;
  psf::Font read = psf::parse(font.bytes());
  ASSERT_EQ(read.glyphs.size(), 3u);
  EXPECT_EQ(read.glyphs[0][0], 0);
  // Glyph 2, row 15: 2 * 16 + 15. Reading from byte 32 instead of 40 would give 39 here and EEh in
  // the first row.
  EXPECT_EQ(read.glyphs[2][15], 47);
  EXPECT_EQ(read.glyph_of.at(U'\u2592').glyph, 1u);
}

struct BadCase {
  const char* name;
  Bytes bytes;
  // Compared whole with what(), so a change of wording in the reader must be made here too.
  std::string message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The font is passed by value, so the change stays in this copy. A plain function pointer takes
// only lambdas that capture nothing.
Bytes with(Psf2 font, void (*change)(Psf2&)) {
  change(font);
  return font.bytes();
}

// dropped must not exceed the size, or the unsigned subtraction wraps round to a huge length.
Bytes cut(Bytes b, std::size_t dropped) {
  b.resize(b.size() - dropped);
  return b;
}

// Some cases also fix the order of the checks. NotPsf is shorter than a header but must be refused
// for its magic, and GlyphSize asks for 96 bytes of glyphs where only 66 follow the header, yet
// the size mismatch is what must be reported.
std::vector<BadCase> bad_cases() {
  return {
      {"NotPsf", {'P', 'K', 3, 4, 0, 0}, "not a PSF font (a .gz font must be decompressed first)"},
      {"ShortHeader", cut(three_glyphs().bytes(), three_glyphs().bytes().size() - 20),
       "font file is truncated in its header"},
      {"NoUnicodeTable", with(three_glyphs(), [](Psf2& f) { f.flags = 0; }), "PSF2 font has no Unicode table"},
      {"EightRowsHigh", with(three_glyphs(), [](Psf2& f) { f.height = 8; }), "PSF2 glyphs are 8 rows high, not 16"},
      {"NinePixelsWide", with(three_glyphs(), [](Psf2& f) { f.width = 9; }), "PSF2 glyphs are 9 pixels wide, not 8"},
      {"GlyphSize", with(three_glyphs(), [](Psf2& f) { f.bytes_per_glyph = 32; }),
       "PSF2 glyph size does not match 16 rows of one byte"},
      {"NoGlyphs", with(three_glyphs(), [](Psf2& f) { f.table.clear(); }), "PSF2 glyph count is implausible"},
      {"GlyphsCut",
       cut(with(three_glyphs(),
                [](Psf2& f) {
                  // Empty entries keep the count at three but leave the last glyph row as the
                  // file's last byte, so dropping one byte cuts the glyphs and not the table.
                  f.table = {"", "", ""};
                }),
           1),
       "font file is truncated in its glyphs"},
      {"TableUnended", cut(three_glyphs().bytes(), 1), "font file is truncated in its Unicode table"},
      {"CodePointCut", with(three_glyphs(), [](Psf2& f) { f.table.back() = "\xF0\x9F\x98"; }),
       "font file is truncated in its Unicode table"},
      {"LoneContinuationByte", with(three_glyphs(), [](Psf2& f) { f.table[1] = "\x92\xFF"; }),
       "bad UTF-8 in the PSF2 Unicode table"},
      {"LeadWithoutContinuation",
       with(three_glyphs(),
            [](Psf2& f) {
              // E2h announces two continuation bytes, and A is not one.
              f.table[1] =
                  "\xE2"
                  "A\x92\xFF";
            }),
       "bad UTF-8 in the PSF2 Unicode table"},
      {"FiveByteLead", with(three_glyphs(), [](Psf2& f) { f.table[1] = "\xF8\x88\x80\x80\x80\xFF"; }),
       "bad UTF-8 in the PSF2 Unicode table"},
  };
}

class PsfFontRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(PsfFontRefuses, SayingWhatIsWrong) {
  try {
    psf::parse(GetParam().bytes);
    // Reached only if parse returns. An exception of another type is not caught below, and the
    // test framework reports it as a failure.
    FAIL() << "read as a font";
  } catch (const psf::BadFont& bad) {
    EXPECT_EQ(std::string(bad.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PsfFontRefuses, ::testing::ValuesIn(bad_cases()),
                         [](const ::testing::TestParamInfo<BadCase>& test) { return test.param.name; });

}  // namespace
