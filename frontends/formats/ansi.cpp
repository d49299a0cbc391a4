// SPDX-License-Identifier: MIT
// advert-export -o NAME.ans and -o NAME.utf8ans: the screen after a frame as
// ANSI art (ansi_art.h), the .ans with its SAUCE record (sauce.h).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"
#include "frontends/formats/ansi_art.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "frontends/formats/sauce.h"

namespace formats {

namespace {

ansi_art::Picture picture_of(const pc::Machine& machine, int upper_half_rows) {
  std::vector<std::uint8_t> values(screen::pixels);
  machine.screen_values(values.data());
  return ansi_art::picture_of(values.data(), machine.console.cells, upper_half_rows);
}

// The rows to write: all of them, or `count` from the first with text.
// Throws cli::UsageError when the text needs more.
ansi_art::Rows rows_of(const ansi_art::Picture& picture, const std::optional<int>& count) {
  if (!count) return {};
  const ansi_art::Rows needed = ansi_art::text_rows(picture);
  if (needed.count > *count)
    throw cli::UsageError("--rows " + std::to_string(*count) + " is too few: the text needs " +
                          std::to_string(needed.count) + " rows (rows " + std::to_string(needed.first) + " to " +
                          std::to_string(needed.first + needed.count - 1) + ")");
  return {std::min(needed.first, screen::text_rows - *count), *count};
}

// The first row with text, without the blanks around it.
std::string first_text_row(const pc::Machine& machine, const ansi_art::Picture& picture) {
  const auto row = std::find(picture.has_text.begin(), picture.has_text.end(), true);
  if (row == picture.has_text.end()) return {};
  const std::uint8_t* cells = machine.console.cells[row - picture.has_text.begin()];
  std::string text(cells, cells + screen::text_columns);
  std::replace(text.begin(), text.end(), '\0', ' ');
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ans_bytes(const Request& request, const pc::Machine& machine) {
  const ansi_art::Picture picture = picture_of(machine, ansi_art::vga_upper_half_rows);
  const ansi_art::Rows rows = rows_of(picture, request.rows);
  const ansi_art::Ansi art = ansi_art::ans(picture, rows, machine.colour_table());
  sauce::Ansi fields;
  fields.title = request.title.value_or(first_text_row(machine, picture));
  fields.author = request.author;
  fields.group = request.group;
  // The text file's date, or for the stock text (and standard input) the build's.
  fields.date = request.message_time ? sauce::date_of(*request.message_time) : ADVERT_BUILD_DATE;
  fields.file_size = static_cast<std::uint32_t>(art.bytes.size());
  fields.columns = screen::text_columns;
  fields.rows = static_cast<std::uint16_t>(rows.count);
  fields.ice_colours = art.ice_colours;
  return art.bytes + sauce::record(fields);
}

std::string utf8ans_bytes(const Request& request, const pc::Machine& machine) {
  const ansi_art::Picture picture = picture_of(machine, ansi_art::terminal_upper_half_rows);
  return ansi_art::utf8ans(picture, rows_of(picture, request.rows), machine.colour_table());
}

// The bytes that `bytes` makes of the screen after the request's frame, into
// the output all or nothing; nothing is written when they cannot be made.
template <auto bytes>
void write(const Request& request) {
  std::string made;
  run_frames(request.first, request.first,
             [&](std::int64_t, const pc::Machine& machine) { made = bytes(request, machine); });
  atomic_file::AtomicFile file(request.output);
  if (std::fwrite(made.data(), 1, made.size(), file.stream()) != made.size()) file.fail(std::strerror(errno));
  file.commit();
}

}  // namespace

extern const Format ans_format{
    .extension = ".ans",
    .frames = Frames::one,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "ANSI art of the screen after frame N, as boards show adverts:\n"
        "code page 437, the 16 ANSI colours, a SAUCE record",
    .write = write<ans_bytes>,
    .takes_rows = true,
    .takes_sauce = true,
};

extern const Format utf8ans_format{
    .extension = ".utf8ans",
    .frames = Frames::one,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "the same picture for a UTF-8 terminal, in the screen's own\n"
        "colours (24-bit), without SAUCE: cat FILE.utf8ans",
    .write = write<utf8ans_bytes>,
    .text = true,
    .takes_rows = true,
};

}  // namespace formats
