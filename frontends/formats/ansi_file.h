// SPDX-License-Identifier: MIT
// The two ANSI art files of the screen after a frame, whole: the .ans with
// its SAUCE record and the .utf8ans. advert-export writes them (ansi.cpp),
// and the maker in the browser makes them of the screen that the page's
// module hands it, so that both write the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "frontends/formats/ansi_art.h"
#include "platform/screen.h"
#include "softpc/machine.h"

namespace formats::ansi_file {

// What the files are made of: the colour values of the screen's 640x480
// pixels (row by row), the console's characters and the screen's colours.
// Plain bytes, the same in every module built from these sources.
struct Screen {
  std::uint8_t values[screen::pixels];
  std::uint8_t characters[screen::text_rows][screen::text_columns];
  ansi_art::Colours colours;
};

inline void take(const pc::Machine& machine, Screen& screen) {
  machine.screen_values(screen.values);
  std::copy(&machine.console.cells[0][0], &machine.console.cells[0][0] + sizeof screen.characters,
            &screen.characters[0][0]);
  screen.colours = machine.colour_table();
}

// Rows asked for (--rows) that cannot hold the text: what() says how many it needs.
class TooFewRows : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows to write: all of them (no `count`), or `count` from the first
// with text. Throws TooFewRows when the text needs more.
ansi_art::Rows rows_of(const Screen& screen, const std::optional<int>& count);

// What a .ans records besides the picture (sauce.h): the title (without
// one, the first row with text), author and group in code page 437, and
// the date, CCYYMMDD.
struct Sauce {
  std::optional<std::string> title;
  std::string author, group, date;
};

// The .ans: the rows of the picture in the ANSI palette and its SAUCE record.
std::string ans(const Screen& screen, ansi_art::Rows rows, const Sauce& fields);

// The .utf8ans: the rows of the picture in UTF-8 and 24-bit colour.
std::string utf8ans(const Screen& screen, ansi_art::Rows rows);

}  // namespace formats::ansi_file
