// SPDX-License-Identifier: MIT
// Build-time generator: picks a glyph for each of the 256 characters of code
// page 437 from 8x16 PSF fonts (read by psf_font.h) and writes them as C++
// source defining pc::console_font.
//
// Usage: font_gen OUTPUT.cpp FONT.psf NAME [FONT.psf NAME]...
// The first font is the main one; the others, best of the same design, supply
// the characters it lacks. NAME is how a font is named in messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "softpc/font/psf_font.h"

namespace {

using psf::Font;
using psf::Glyph;
using psf::glyph_rows;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "font_gen: " << what << '\n';
  std::exit(1);
}

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path);
  Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) fail("cannot read " + path);
  return data;
}

// Characters that fonts commonly carry under another code point that looks
// the same (Greek letters doubling as symbols, and the like).
struct Lookalike {
  char32_t wanted;
  std::array<char32_t, 3> instead;
};
constexpr Lookalike lookalikes[] = {
    {0x00B5, {0x03BC}},          // micro sign: Greek mu
    {0x03A9, {0x2126}},          // Omega: ohm sign
    {0x03A3, {0x2211}},          // Sigma: n-ary summation
    {0x03B5, {0x2208}},          // epsilon: element of
    {0x03C6, {0x0278, 0x2205}},  // phi: Latin phi, empty set
    {0x00DF, {0x03B2}},          // sharp s: Greek beta
    {0x2219, {0x00B7, 0x2022}},  // bullet operator: middle dot, bullet
    {0x00B7, {0x2219}},          // middle dot: bullet operator
    {0x2022, {0x2219, 0x00B7}},  // bullet: bullet operator, middle dot
    {0x25BA, {0x25B6}},          // right-pointing pointer: triangle
    {0x25C4, {0x25C0}},          // left-pointing pointer: triangle
    {0x25AC, {0x2582}},          // black rectangle: lower quarter block
    {0x25A0, {0x25AA}},          // black square: small square
    {0x221F, {0x2514}},          // right angle: box corner
    {0x2310, {0x00AC}},          // reversed not sign: not sign
    {0x2261, {0x2630}},          // identical to: trigram
};

// Box drawing lines: the weight of each arm (0 none, 1 light, 2 double),
// packed as up, right, down, left nibbles.
struct BoxShape {
  char32_t cp;
  std::uint16_t arms;
};
constexpr BoxShape box_shapes[] = {
    {0x2500, 0x0101}, {0x2502, 0x1010}, {0x250C, 0x0110}, {0x2510, 0x0011}, {0x2514, 0x1100}, {0x2518, 0x1001},
    {0x251C, 0x1110}, {0x2524, 0x1011}, {0x252C, 0x0111}, {0x2534, 0x1101}, {0x253C, 0x1111}, {0x2550, 0x0202},
    {0x2551, 0x2020}, {0x2552, 0x0210}, {0x2553, 0x0120}, {0x2554, 0x0220}, {0x2555, 0x0012}, {0x2556, 0x0021},
    {0x2557, 0x0022}, {0x2558, 0x1200}, {0x2559, 0x2100}, {0x255A, 0x2200}, {0x255B, 0x1002}, {0x255C, 0x2001},
    {0x255D, 0x2002}, {0x255E, 0x1210}, {0x255F, 0x2120}, {0x2560, 0x2220}, {0x2561, 0x1012}, {0x2562, 0x2021},
    {0x2563, 0x2022}, {0x2564, 0x0212}, {0x2565, 0x0121}, {0x2566, 0x0222}, {0x2567, 0x1202}, {0x2568, 0x2101},
    {0x2569, 0x2202}, {0x256A, 0x1212}, {0x256B, 0x2121}, {0x256C, 0x2222},
};

std::optional<std::uint16_t> box_arms(char32_t cp) {
  for (const auto& s : box_shapes)
    if (s.cp == cp) return s.arms;
  return std::nullopt;
}

// A box piece with arms in the same directions, differing in as few weights
// as possible, so that lines still join up where the font lacks the mixed
// single/double pieces.
std::optional<char32_t> closest_box_piece(const std::vector<Font>& fonts, char32_t cp) {
  const auto arms = box_arms(cp);
  if (!arms) return std::nullopt;
  std::optional<char32_t> best;
  int best_distance = 5;
  for (const auto& s : box_shapes) {
    bool present = false;
    for (const Font& font : fonts) present = present || font.glyph_of.contains(s.cp);
    if (!present) continue;
    int distance = 0;
    bool same_directions = true;
    for (int shift = 0; shift < 16; shift += 4) {
      const int a = (*arms >> shift) & 0xF;
      const int b = (s.arms >> shift) & 0xF;
      if ((a == 0) != (b == 0)) same_directions = false;
      if (a != b) ++distance;
    }
    if (same_directions && distance < best_distance) {
      best = s.cp;
      best_distance = distance;
    }
  }
  return best;
}

std::string hex(std::uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v));
  return buf;
}

std::string code_point_name(char32_t cp) { return "U+" + hex(cp, 4); }

struct Choice {
  Glyph glyph{};
  char32_t looked_up = 0;        // code point the glyph was found under; 0 for a blank
  char32_t shown = 0;            // code point the glyph depicts
  const Font* source = nullptr;  // font the glyph comes from
};

// A glyph that depicts the character (listed first for it in any font) wins
// over one that only lists it as an approximation.
Choice choose(const std::vector<Font>& fonts, std::size_t byte) {
  const char32_t wanted = charset::cp437[byte];
  if (byte == 0x00 || byte == 0x20 || byte == 0xFF) return {Glyph{}, wanted, wanted, nullptr};
  auto from = [&](char32_t cp) -> std::optional<Choice> {
    for (bool want_first : {true, false}) {
      for (const Font& font : fonts) {
        const auto it = font.glyph_of.find(cp);
        if (it == font.glyph_of.end()) continue;
        const psf::Mapping& m = it->second;
        if (want_first && m.first != cp) continue;
        return Choice{font.glyphs[m.glyph], cp, m.first, &font};
      }
    }
    return std::nullopt;
  };
  if (auto c = from(wanted)) return *c;
  for (const auto& l : lookalikes) {
    if (l.wanted != wanted) continue;
    for (char32_t alt : l.instead)
      if (alt != 0)
        if (auto c = from(alt)) return *c;
  }
  if (auto piece = closest_box_piece(fonts, wanted))
    if (auto c = from(*piece)) return *c;
  if (auto c = from(0xFFFD)) return *c;
  return {Glyph{}, 0, 0, nullptr};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::cerr << "usage: font_gen OUTPUT.cpp FONT.psf NAME [FONT.psf NAME]...\n";
    return 2;
  }
  const std::string output_path = argv[1];
  std::vector<Font> fonts;
  for (int i = 2; i < argc; i += 2) {
    try {
      fonts.push_back(psf::parse(read_file(argv[i])));
    } catch (const psf::BadFont& bad) {
      fail(bad.what());
    }
    fonts.back().name = argv[i + 1];
  }

  std::ostringstream out;
  out << "// Generated by font_gen from";
  for (const Font& font : fonts) out << ' ' << font.name;
  out << "; do not edit.\n"
      << "#include \"softpc/font/console_font.h\"\n\n"
      << "namespace pc {\n\n"
      << "const std::uint8_t console_font[256][16] = {\n";
  std::vector<std::string> substituted;
  std::map<const Font*, std::vector<std::string>> supplied;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const Choice c = choose(fonts, byte);
    const std::string wanted = code_point_name(charset::cp437[byte]);
    const std::string label = wanted + " (" + hex(static_cast<std::uint32_t>(byte), 2) + "h)";
    out << "    {";
    for (std::size_t r = 0; r < glyph_rows; ++r) out << (r ? ", " : "") << "0x" << hex(c.glyph[r], 2);
    out << "},  // " << hex(static_cast<std::uint32_t>(byte), 2) << "h " << wanted;
    if (c.shown != charset::cp437[byte]) {
      std::string shown = c.looked_up ? code_point_name(c.looked_up) : std::string("blank");
      if (c.looked_up != c.shown) shown += " (the glyph of " + code_point_name(c.shown) + ")";
      out << " shown as " << shown;
      substituted.push_back(label + " -> " + shown);
    }
    if (c.source && c.source != &fonts.front()) {
      out << " from " << c.source->name;
      supplied[c.source].push_back(label);
    }
    out << '\n';
  }
  out << "};\n\n}  // namespace pc\n";

  std::ofstream file(output_path, std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) fail("cannot write " + output_path);

  const std::string& main_name = fonts.front().name;
  for (const auto& [font, labels] : supplied) {
    std::cout << "console font: " << labels.size() << " characters that " << main_name << " lacks come from "
              << font->name << ':';
    for (const auto& l : labels) std::cout << ' ' << l;
    std::cout << '\n';
  }
  if (substituted.empty()) {
    std::cout << "console font: every code page 437 character has its own glyph\n";
  } else {
    std::cout << "console font: " << substituted.size()
              << " code page 437 characters have no glyph and are shown as another:\n";
    for (const auto& s : substituted) std::cout << "  " << s << '\n';
  }
  return 0;
}
