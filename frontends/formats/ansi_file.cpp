// SPDX-License-Identifier: MIT
#include "frontends/formats/ansi_file.h"

#include "frontends/formats/sauce.h"

namespace formats::ansi_file {

namespace {

// The first row with text, without the blanks around it.
std::string first_text_row(const Screen& screen, const ansi_art::Picture& picture) {
  // The position found in has_text is also the row's index in the screen's characters. A screen
  // without text gives an empty string.
  const auto row = std::find(picture.has_text.begin(), picture.has_text.end(), true);
  if (row == picture.has_text.end()) return {};
  const std::uint8_t* cells = screen.characters[row - picture.has_text.begin()];
  std::string text(cells, cells + screen::text_columns);
  // Cells holding 0 count as blanks: trimmed at the ends, spaces between words.
  std::replace(text.begin(), text.end(), '\0', ' ');
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ansi_art::Rows rows_of(const Screen& screen, const std::optional<int>& count) {
  if (!count) return {};
  // Which rows hold text is the same in either file's picture.
  const ansi_art::Rows needed =
      ansi_art::text_rows(ansi_art::picture_of(screen.values, screen.characters, ansi_art::vga_upper_half_rows));
  // Even a picture without text needs one row, so a count of 0 is refused too.
  if (needed.count > *count)
    throw TooFewRows("--rows " + std::to_string(*count) + " is too few: the text needs " +
                     std::to_string(needed.count) + " rows (rows " + std::to_string(needed.first) + " to " +
                     std::to_string(needed.first + needed.count - 1) + ")");
  // A window that would run past the bottom starts higher instead. On 30 rows, with the first text
  // in row 20 and a count of 15, it starts at min(20, 30 - 15) = 15. The text still fits, because
  // it ends on the screen and needs no more than count rows.
  return {std::min(needed.first, screen::text_rows - *count), *count};
}

std::string ans(const Screen& screen, ansi_art::Rows rows, const Sauce& fields) {
  const ansi_art::Picture picture =
      ansi_art::picture_of(screen.values, screen.characters, ansi_art::vga_upper_half_rows);
  const ansi_art::Ansi art = ansi_art::ans(picture, rows, screen.colours);
  sauce::Ansi record;
  // The default title is looked for on the whole screen, not just in the rows written.
  record.title = fields.title.value_or(first_text_row(screen, picture));
  record.author = fields.author;
  record.group = fields.group;
  record.date = fields.date;
  // The size covers the art alone, without the record appended below.
  record.file_size = static_cast<std::uint32_t>(art.bytes.size());
  record.columns = screen::text_columns;
  record.rows = static_cast<std::uint16_t>(rows.count);
  record.ice_colours = art.ice_colours;
  return art.bytes + sauce::record(record);
}

std::string utf8ans(const Screen& screen, ansi_art::Rows rows) {
  const ansi_art::Picture picture =
      ansi_art::picture_of(screen.values, screen.characters, ansi_art::terminal_upper_half_rows);
  return ansi_art::utf8ans(picture, rows, screen.colours);
}

}  // namespace formats::ansi_file
