// SPDX-License-Identifier: MIT
#include "frontends/formats/ansi_art.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "charset/cp437.h"

namespace formats::ansi_art {

namespace {

constexpr std::uint8_t text_bits = 0x7;  // planes 0-2: the message
constexpr std::uint8_t band_bit = 0x8;   // plane 3: the bands
constexpr std::uint8_t red_value = 0;    // neither
constexpr std::uint8_t band_value = band_bit;

constexpr int cell_pixels = screen::cell_width * screen::cell_height;
constexpr int half_pixels = cell_pixels / 2;

// How many of a cell's pixels the band covers, in all, in its left half and
// in the rows of the upper half block (`upper_pixels` pixels).
struct BandCount {
  int all = 0, left = 0, upper = 0;
  int upper_pixels = 0;
};

// The block drawing of a cell without text that differs from `band` in the
// fewest pixels, in the band's and the red's values. Each shape is tried
// with the band on either side; the first of equal ones is kept.
Cell block_cell(const BandCount& band) {
  const int right = band.all - band.left, lower = band.all - band.upper;
  const int lower_pixels = cell_pixels - band.upper_pixels;
  struct Shape {
    int misses;
    Cell cell;
  };
  const Shape shapes[] = {
      {band.all, {space, band_value, red_value}},
      {cell_pixels - band.all, {space, red_value, band_value}},
      {half_pixels - band.left + right, {left_half, band_value, red_value}},
      {band.left + half_pixels - right, {left_half, red_value, band_value}},
      {band.upper_pixels - band.upper + lower, {upper_half, band_value, red_value}},
      {band.upper + lower_pixels - lower, {upper_half, red_value, band_value}},
  };
  return std::min_element(std::begin(shapes), std::end(shapes),
                          [](const Shape& a, const Shape& b) { return a.misses < b.misses; })
      ->cell;
}

// A character that the stream would act on rather than show (control codes,
// DEL) stands as a space; the console's text never holds one.
std::uint8_t shown(std::uint8_t character) { return character < 0x20 || character == 0x7F ? space : character; }

// One way to draw a cell: its character and the colours it needs, by the
// index of the encoding's palette; nullopt where the glyph does not show the
// colour (a space's foreground, a full block's background).
struct Drawing {
  std::uint8_t character;
  std::optional<int> foreground, background;
};

// The drawings that show the same picture as `cell`, whose values `index`
// turns into palette indices: a space is a full block in its colour, and each
// half block the other half with the colours swapped.
template <typename Index>
std::vector<Drawing> drawings(const Cell& cell, Index index) {
  const int fg = index(cell.foreground), bg = index(cell.background);
  const auto uniform = [](int colour) {
    return std::vector<Drawing>{{space, std::nullopt, colour}, {full_block, colour, std::nullopt}};
  };
  const auto halves = [&](std::uint8_t first, std::uint8_t second) {
    if (fg == bg) return uniform(fg);
    return std::vector<Drawing>{{first, fg, bg}, {second, bg, fg}};
  };
  switch (cell.character) {
    case space:
      return uniform(bg);
    case full_block:
      return uniform(fg);
    case left_half:
      return halves(left_half, right_half);
    case right_half:
      return halves(right_half, left_half);
    case upper_half:
      return halves(upper_half, lower_half);
    case lower_half:
      return halves(lower_half, upper_half);
    default:
      return {{shown(cell.character), fg, bg}};
  }
}

// The colour state of an ANSI terminal as SGR sets it: ANSI.SYS's codes
// alone (0 reset, 1 bold, 5 blink, 30-37, 40-47), since DOS terminals and
// the renderers know no others; bold brightens the foreground and, with iCE
// colours, blink the background. Unknown until the first reset.
struct AnsiState {
  bool known = false;
  bool bold = false, blink = false;
  int foreground = 7, background = 0;
};

// The parameters of SGR that take `state` to show `drawing`, each from
// `state` onwards and after a reset, and the shorter of the two.
std::string ansi_change(AnsiState& state, const Drawing& drawing) {
  const auto& fg = drawing.foreground;
  const auto& bg = drawing.background;
  const auto parameters = [&](const AnsiState& from, std::string text) {
    const auto add = [&](const std::string& parameter) { text += (text.empty() ? "" : ";") + parameter; };
    if (fg && *fg >= 8 && !from.bold) add("1");
    if (bg && *bg >= 8 && !from.blink) add("5");
    if (fg && *fg % 8 != from.foreground) add("3" + std::to_string(*fg % 8));
    if (bg && *bg % 8 != from.background) add("4" + std::to_string(*bg % 8));
    return text;
  };
  const bool onwards = state.known && !(fg && *fg < 8 && state.bold) && !(bg && *bg < 8 && state.blink);
  const std::string reset = parameters(AnsiState{true}, "0");
  std::string chosen = reset;
  AnsiState next = onwards ? state : AnsiState{true};
  if (onwards) {
    const std::string step = parameters(state, "");
    if (step.size() <= reset.size())
      chosen = step;
    else
      next = AnsiState{true};
  }
  if (fg) {
    next.bold = *fg >= 8;
    next.foreground = *fg % 8;
  }
  if (bg) {
    next.blink = *bg >= 8;
    next.background = *bg % 8;
  }
  state = next;
  return chosen.empty() ? chosen : "\x1b[" + chosen + "m";
}

// The colour state of a 24-bit terminal: each colour set or the terminal's
// own; unknown until the first reset.
struct RgbState {
  bool known = false;
  std::optional<std::uint32_t> foreground = std::nullopt, background = std::nullopt;
};

std::string rgb_parameter(const char* prefix, std::uint32_t colour) {
  return std::string(prefix) + ";2;" + std::to_string(colour >> 16 & 0xFF) + ";" + std::to_string(colour >> 8 & 0xFF) +
         ";" + std::to_string(colour & 0xFF);
}

std::string rgb_change(RgbState& state, const Drawing& drawing, const Colours& colours) {
  std::string text = state.known ? "" : "0";
  if (!state.known) state = RgbState{true};
  const auto add = [&](const std::string& parameter) { text += (text.empty() ? "" : ";") + parameter; };
  if (drawing.foreground && state.foreground != colours[*drawing.foreground]) {
    state.foreground = colours[*drawing.foreground];
    add(rgb_parameter("38", *state.foreground));
  }
  if (drawing.background && state.background != colours[*drawing.background]) {
    state.background = colours[*drawing.background];
    add(rgb_parameter("48", *state.background));
  }
  return text.empty() ? text : "\x1b[" + text + "m";
}

// What a cell takes: the change of colours before it and its character.
struct Drawn {
  std::string change;
  std::uint8_t character = space;
};

// Of the drawings of a cell, the one whose change from `state` (by `change`)
// is shortest; the first of equal ones.
template <typename State, typename Change>
Drawn draw(State& state, const std::vector<Drawing>& options, Change change) {
  std::optional<Drawn> best;
  State best_state;
  for (const Drawing& drawing : options) {
    State next = state;
    std::string text = change(next, drawing);
    if (!best || text.size() < best->change.size()) {
      best = Drawn{std::move(text), drawing.character};
      best_state = next;
    }
  }
  state = best_state;
  return *best;
}

struct Lab {
  double l, a, b;
};

Lab lab_of(std::uint32_t colour) {
  const auto linear = [](std::uint32_t component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(colour >> 16 & 0xFF), g = linear(colour >> 8 & 0xFF), b = linear(colour & 0xFF);
  // sRGB to CIE XYZ, relative to the D65 white.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

const std::array<std::uint32_t, 16> ansi_palette = {
    0xFF000000, 0xFFAA0000, 0xFF00AA00, 0xFFAA5500, 0xFF0000AA, 0xFFAA00AA, 0xFF00AAAA, 0xFFAAAAAA,
    0xFF555555, 0xFFFF5555, 0xFF55FF55, 0xFFFFFF55, 0xFF5555FF, 0xFFFF55FF, 0xFF55FFFF, 0xFFFFFFFF,
};

int nearest_ansi(std::uint32_t colour) {
  const Lab target = lab_of(colour);
  int best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (int index = 0; index < 16; ++index) {
    const Lab candidate = lab_of(ansi_palette[index]);
    const double distance = std::hypot(candidate.l - target.l, candidate.a - target.a, candidate.b - target.b);
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

Picture picture_of(const std::uint8_t* values,
                   const std::uint8_t (&characters)[screen::text_rows][screen::text_columns], int upper_half_rows) {
  Picture picture;
  for (int row = 0; row < screen::text_rows; ++row) {
    for (int column = 0; column < screen::text_columns; ++column) {
      BandCount band;
      band.upper_pixels = upper_half_rows * screen::cell_width;
      bool text = false;
      for (int y = 0; y < screen::cell_height; ++y) {
        const std::uint8_t* line =
            values + (row * screen::cell_height + y) * screen::width + column * screen::cell_width;
        for (int x = 0; x < screen::cell_width; ++x) {
          text |= (line[x] & text_bits) != 0;
          if ((line[x] & band_bit) == 0) continue;
          ++band.all;
          band.left += x < screen::cell_width / 2;
          band.upper += y < upper_half_rows;
        }
      }
      Cell& cell = picture.rows[row][column];
      if (text) {
        cell.background = band.all > half_pixels ? band_value : red_value;
        cell.foreground = cell.background | text_bits;
        cell.character = characters[row][column];
        picture.has_text[row] = true;
      } else {
        cell = block_cell(band);
      }
    }
  }
  return picture;
}

Rows text_rows(const Picture& picture) {
  const auto first = std::find(picture.has_text.begin(), picture.has_text.end(), true);
  if (first == picture.has_text.end()) return {0, 1};
  const auto last = std::find(picture.has_text.rbegin(), picture.has_text.rend(), true);
  return {static_cast<int>(first - picture.has_text.begin()), static_cast<int>(last.base() - first)};
}

Ansi ans(const Picture& picture, Rows rows, const Colours& colours) {
  const auto index = [&](std::uint8_t value) { return nearest_ansi(colours[value & 0xF]); };
  // Without iCE colours a bright background blinks: the drawings that need
  // one are left out, unless a cell has no other.
  const auto dark = [](const std::vector<Drawing>& options) {
    std::vector<Drawing> kept;
    for (const Drawing& drawing : options)
      if (!drawing.background || *drawing.background < 8) kept.push_back(drawing);
    return kept;
  };
  Ansi result;
  for (int row = rows.first; row < rows.first + rows.count; ++row)
    for (const Cell& cell : picture.rows[row]) result.ice_colours |= dark(drawings(cell, index)).empty();

  AnsiState state;
  for (int row = rows.first; row < rows.first + rows.count; ++row)
    for (const Cell& cell : picture.rows[row]) {
      std::vector<Drawing> options = drawings(cell, index);
      if (!result.ice_colours) options = dark(options);
      const Drawn drawn = draw(state, options, ansi_change);
      result.bytes += drawn.change;
      result.bytes += static_cast<char>(drawn.character);
    }
  result.bytes += "\x1b[0m";
  return result;
}

std::string utf8ans(const Picture& picture, Rows rows, const Colours& colours) {
  const auto index = [](std::uint8_t value) { return value & 0xF; };
  const auto change = [&](RgbState& state, const Drawing& drawing) { return rgb_change(state, drawing, colours); };
  std::string text;
  RgbState state;
  for (int row = rows.first; row < rows.first + rows.count; ++row) {
    for (const Cell& cell : picture.rows[row]) {
      const Drawn drawn = draw(state, drawings(cell, index), change);
      text += drawn.change;
      charset::append_utf8(text, charset::cp437[drawn.character]);
    }
    text += "\x1b[0m";
    state = RgbState{true};
    if (row + 1 < rows.first + rows.count) text += "\r\n";
  }
  return text;
}

}  // namespace formats::ansi_art
