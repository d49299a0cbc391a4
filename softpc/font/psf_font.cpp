// SPDX-License-Identifier: MIT
// PSF1: a 4-byte header, 256 or 512 glyphs, UCS-2 table. PSF2: a header of
// its own size, any number of glyphs, UTF-8 table.
#include "softpc/font/psf_font.h"

#include <optional>

namespace psf {

namespace {

using Bytes = std::vector<std::uint8_t>;

// `first` belongs to one glyph and keeps the first code point listed for it. If glyph 5 lists A
// then B, both map to glyph 5 with A as `first`. A code point that an earlier glyph already
// claimed keeps that glyph, as try_emplace does not overwrite.
void add(Font& font, char32_t cp, std::size_t glyph, std::optional<char32_t>& first) {
  if (!first) first = cp;
  font.glyph_of.try_emplace(cp, Mapping{glyph, *first});
}

// Does no bounds check: the caller must have made sure that four bytes exist at `at`. Each byte is
// widened before its shift, so the top one cannot run into a sign bit.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

// `end` is one past the last byte wanted, so a read that ends exactly at the end of the file
// passes. Vector indexing is unchecked, so this has to come before the reads it covers.
void need(const Bytes& b, std::size_t end, const char* what) {
  if (end > b.size()) throw BadFont(std::string("font file is truncated in its ") + what);
}

Font parse_psf1(const Bytes& b) {
  need(b, 4, "header");
  const std::uint8_t mode = b[2];
  const std::uint8_t height = b[3];
  if (height != glyph_rows) throw BadFont("PSF1 glyphs are " + std::to_string(height) + " rows high, not 16");
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  if ((mode & 0x06) == 0) throw BadFont("PSF1 font has no Unicode table");

  Font font;
  std::size_t at = 4;
  // One check covers the whole bitmap block, so the copy loop needs none of its own.
  need(b, at + count * glyph_rows, "glyphs");
  for (std::size_t i = 0; i < count; ++i) {
    Glyph g{};
    for (std::size_t r = 0; r < glyph_rows; ++r) g[r] = b[at++];
    font.glyphs.push_back(g);
  }
  // Per glyph: UCS-2 values, 0xFFFE before each multi-character sequence,
  // 0xFFFF at the end. Sequences are not single code points: skip them.
  for (std::size_t i = 0; i < count; ++i) {
    // Stays set until the glyph's end mark, so once one sequence has begun, everything after it in
    // that glyph's list is skipped.
    bool in_sequence = false;
    std::optional<char32_t> first;
    for (;;) {
      need(b, at + 2, "Unicode table");
      const char32_t v = char32_t{b[at]} | char32_t{b[at + 1]} << 8;
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        add(font, v, i, first);
      }
    }
  }
  return font;
}

// Leaves `at` just past the character. The caller has checked that the lead byte exists. For
// example, C3 A9 gives 03h from the lead, then 03h << 6 | 29h = E9h.
char32_t read_utf8(const Bytes& b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  std::size_t more = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else {
    // A continuation byte in the lead position ends up here too.
    throw BadFont("bad UTF-8 in the PSF2 Unicode table");
  }
  // `at` is already past the lead byte, so only the continuation bytes are left to check.
  need(b, at + more, "Unicode table");
  for (std::size_t k = 0; k < more; ++k) {
    const std::uint8_t c = b[at++];
    if ((c & 0xC0) != 0x80) throw BadFont("bad UTF-8 in the PSF2 Unicode table");
    cp = cp << 6 | (c & 0x3F);
  }
  return cp;
}

Font parse_psf2(const Bytes& b) {
  // The fields read below end at byte 31.
  need(b, 32, "header");
  const std::uint32_t header_size = le32(b, 8);
  const std::uint32_t flags = le32(b, 12);
  const std::uint32_t count = le32(b, 16);
  const std::uint32_t bytes_per_glyph = le32(b, 20);
  const std::uint32_t height = le32(b, 24);
  const std::uint32_t width = le32(b, 28);
  if (height != glyph_rows) throw BadFont("PSF2 glyphs are " + std::to_string(height) + " rows high, not 16");
  if (width == 0 || width > 8) throw BadFont("PSF2 glyphs are " + std::to_string(width) + " pixels wide, not 8");
  // With the height and width checks above, this fixes a glyph at 16 bytes, one per row, which the
  // copy loop relies on.
  if (bytes_per_glyph != glyph_rows) throw BadFont("PSF2 glyph size does not match 16 rows of one byte");
  if ((flags & 0x01) == 0) throw BadFont("PSF2 font has no Unicode table");
  if (count == 0 || count > 0x10000) throw BadFont("PSF2 glyph count is implausible");

  Font font;
  // The glyphs start where the header says it ends, not at a fixed byte 32.
  std::size_t at = header_size;
  need(b, at + std::size_t{count} * glyph_rows, "glyphs");
  for (std::uint32_t i = 0; i < count; ++i) {
    Glyph g{};
    for (std::size_t r = 0; r < glyph_rows; ++r) g[r] = b[at++];
    font.glyphs.push_back(g);
  }
  // Per glyph: UTF-8 code points, 0xFE before each sequence, 0xFF at the end.
  for (std::uint32_t i = 0; i < count; ++i) {
    bool in_sequence = false;
    std::optional<char32_t> first;
    for (;;) {
      need(b, at + 1, "Unicode table");
      // Only looked at, not consumed: an ordinary byte here is the lead of a character that
      // read_utf8 must see. FEh and FFh never occur in UTF-8, so the marks cannot be mistaken for
      // text.
      const std::uint8_t c = b[at];
      if (c == 0xFF) {
        ++at;
        break;
      }
      if (c == 0xFE) {
        ++at;
        in_sequence = true;
        continue;
      }
      // Decoded even inside a sequence, because that is what moves `at` forward.
      const char32_t cp = read_utf8(b, at);
      if (!in_sequence) add(font, cp, i, first);
    }
  }
  return font;
}

}  // namespace

Font parse(const Bytes& b) {
  // The size is tested first, so a file too short to hold a signature falls through to the throw.
  if (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04) return parse_psf1(b);
  if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) return parse_psf2(b);
  throw BadFont("not a PSF font (a .gz font must be decompressed first)");
}

}  // namespace psf
