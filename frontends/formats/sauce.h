// SPDX-License-Identifier: MIT
// SAUCE, the record at the end of an ANSI art file that tells boards,
// viewers and collections what the file is: its title, author and group, its
// date, and how to draw it (columns, rows, font, letter spacing, aspect).
// The record follows the art after an end-of-file mark (1Ah), so that DOS's
// TYPE and the boards that send the file stop before it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace formats::sauce {

// The fields' sizes in bytes, which are code page 437 characters.
inline constexpr std::size_t title_size = 35;
inline constexpr std::size_t author_size = 20;
inline constexpr std::size_t group_size = 20;
inline constexpr std::size_t record_size = 128;

// The font that draws the art: the VGA's own 8x16 font in code page 437.
inline constexpr const char* font_name = "IBM VGA";

// What an ANSI art file (data type character, file type ANSi) records.
struct Ansi {
  std::string title, author, group;  // code page 437; longer ones are cut to the field
  std::string date;                  // CCYYMMDD
  std::uint32_t file_size = 0;       // the art's bytes, before the end-of-file mark
  std::uint16_t columns = 80, rows = 0;
  bool ice_colours = false;  // blink makes the background bright
};

// The end-of-file mark and the 128-byte record: the text fields filled up
// with spaces, the font's name with zeros; the flags say 8-pixel letter
// spacing and square pixels (the 8x16 cells of a 640x480 screen on a 4:3
// display), and iCE colours where the art needs them. No comment block.
std::string record(const Ansi& fields);

// `time` as SAUCE writes a date, CCYYMMDD, in local time. In the header, so
// that a module that writes records without it (the maker's) links none of
// the time zone's machinery.
inline std::string date_of(std::time_t time) {
  std::tm parts{};
  localtime_r(&time, &parts);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

}  // namespace formats::sauce
