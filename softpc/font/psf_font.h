// SPDX-License-Identifier: MIT
// Reading a PC console font in PSF format (PSF1 or PSF2, uncompressed) with
// 8x16 glyphs and a Unicode table: its glyphs and which code points each
// depicts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace psf {

inline constexpr std::size_t glyph_rows = 16;
using Glyph = std::array<std::uint8_t, glyph_rows>;

// A glyph's first code point in the Unicode table is what it depicts; the
// ones after it may be approximations (Terminus lists its arrows for the
// triangles it lacks).
struct Mapping {
  std::size_t glyph;  // index into Font::glyphs
  char32_t first;     // the glyph's first code point
};

struct Font {
  std::string name;
  std::vector<Glyph> glyphs;
  // Each single code point of the Unicode table, at the first glyph that
  // lists it; multi-character sequences are left out.
  std::map<char32_t, Mapping> glyph_of;
};

// What is wrong with a font file, in words.
struct BadFont : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The font in `bytes`, a whole PSF file. Throws BadFont.
Font parse(const std::vector<std::uint8_t>& bytes);

}  // namespace psf
