// SPDX-License-Identifier: MIT
#include "frontends/formats/sauce.h"

#include <algorithm>

namespace formats::sauce {

namespace {

// Builds a SAUCE record as a byte string by appending its fields strictly in order. Nothing writes
// at an offset, so a changed size or order moves every later field. Text goes through field, which
// makes it exactly its size, and integers through number.
constexpr char end_of_file = 0x1A;
constexpr std::uint8_t data_type_character = 1;
constexpr std::uint8_t file_type_ansi = 1;
constexpr std::size_t font_name_size = 22;

// The flags of ANSi: bit 0 non-blink (iCE colours), bits 1-2 the letter
// spacing (01: 8 pixels), bits 3-4 the aspect ratio (10: square pixels).
constexpr std::uint8_t flag_ice_colours = 0x01;
constexpr std::uint8_t flag_8_pixel_letters = 0x02;
constexpr std::uint8_t flag_square_pixels = 0x10;

// The minimum keeps the unsigned subtraction from wrapping when the text is longer than the field.
void field(std::string& out, const std::string& text, std::size_t size, char fill) {
  out.append(text, 0, size);
  out.append(size - std::min(text.size(), size), fill);
}

// Lowest byte first: 640 (0x0280) in two bytes gives 80 02.
void number(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> 8 * i & 0xFF);
}

}  // namespace

std::string record(const Ansi& fields) {
  std::string out(1, end_of_file);
  out += "SAUCE00";
  field(out, fields.title, title_size, ' ');
  field(out, fields.author, author_size, ' ');
  field(out, fields.group, group_size, ' ');
  field(out, fields.date, 8, ' ');
  number(out, fields.file_size, 4);
  number(out, data_type_character, 1);
  number(out, file_type_ansi, 1);
  number(out, fields.columns, 2);
  number(out, fields.rows, 2);
  number(out, 0, 2);  // TInfo3
  number(out, 0, 2);  // TInfo4
  number(out, 0, 1);  // comment lines
  // 0x12 without iCE colours, 0x13 with them.
  number(out, flag_8_pixel_letters | flag_square_pixels | (fields.ice_colours ? flag_ice_colours : 0), 1);
  // These 22 bytes complete the 128: 90 of text before the numbers, then 16 of numbers.
  field(out, font_name, font_name_size, '\0');
  return out;
}

}  // namespace formats::sauce
