// SPDX-License-Identifier: MIT
#include "frontends/formats/text.h"

#include <cerrno>
#include <cstring>

#include "charset/cp437.h"
#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "platform/screen.h"

namespace formats {

// Turns the console's cells into UTF-8 text and writes that text to a file. screen_text() builds
// the whole string first; write_text() then puts it through an AtomicFile and calls commit() last,
// after the byte count has been checked.
std::string screen_text(const pc::Machine& machine) {
  std::string text;
  for (const auto& row : machine.console.cells) {
    // Counts down from the full width, so "AB" followed by blanks gives 2, and a blank row gives 0
    // and leaves just its line feed.
    int length = screen::text_columns;
    // Byte 0 shows as blank, like the space.
    while (length > 0 && (row[length - 1] == ' ' || row[length - 1] == 0)) --length;
    for (int column = 0; column < length; ++column)
      charset::append_utf8(text, row[column] ? charset::cp437[row[column]] : U' ');
    text += '\n';
  }
  return text;
}

void write_text(const std::string& path, const pc::Machine& machine) {
  atomic_file::AtomicFile file(path);
  const std::string text = screen_text(machine);
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) file.fail(std::strerror(errno));
  file.commit();
}

extern const Format text_format{
    .extension = ".txt",
    .frames = Frames::none,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help = "the screen's text in UTF-8, one line per text row as shown",
    .write = write_screen<write_text>,
    .text = true,
    .no_frame = "the text stands unchanged from start-up on",
};

}  // namespace formats
