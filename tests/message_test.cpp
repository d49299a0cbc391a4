// SPDX-License-Identifier: MIT
// Checks the built message bytes against the screen layout they are made for,
// and against the screen the console draws of them.
#include "dressing/message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "tests/support/cp437_text.h"

namespace {

constexpr int columns = screen::text_columns;
constexpr int console_rows = screen::text_rows;
constexpr int last_row = 29;
constexpr int total_length = 2307;

// The message without its terminator.
std::string_view text() { return {advert::message, total_length}; }

// Screen row r (1-29) as it lies in the bytes after the opening CR LF.
std::string_view row(int r) {
  const int length = r == last_row ? 65 : columns;
  return text().substr(2 + (r - 1) * columns, length);
}

std::string readable(std::string_view cells) { return cp437_text::utf8(cells); }

// A line of text as a row carries it: filled up with spaces to 80 cells.
std::string filled(std::string_view line) {
  std::string cells(line);
  cells.resize(columns, ' ');
  return cells;
}

// The screen the software PC's console drew at start-up, cell by cell:
// row 0 empty, then each row as the message's bytes split by position.
TEST(Message, IsWhatTheConsoleShows) {
  std::vector<std::string> shown;
  pc::run_headless(0, 0, [&](std::int64_t, const pc::Machine& machine) {
    for (const auto& cells : machine.console.cells)
      shown.emplace_back(reinterpret_cast<const char*>(cells), sizeof cells);
  });
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(console_rows));
  EXPECT_EQ(shown[0], filled("")) << "row 0: " << readable(shown[0]);
  for (int r = 1; r <= last_row; ++r) EXPECT_EQ(shown[r], filled(row(r))) << "row " << r << ": " << readable(shown[r]);
}

TEST(Message, RowsTwentyFiveAndTwentySixAreTheNodesDialInLines) {
  EXPECT_EQ(row(25), filled(" Solmu 1  (90) 123 4567  14400 V.32bis/V.42bis      ZModem, YModem, XModem"))
      << readable(row(25));
  EXPECT_EQ(row(26), filled(" Solmu 2  (90) 123 4568  16800 HST/V.32bis/V.42bis  ZModem, YModem-G, Kermit"))
      << readable(row(26));
}

// Plays the bytes through a model of the 80x30 console: CR goes to column 0,
// LF to the next row, any other byte fills the cell and moves on, wrapping
// after column 79. The rows must come out exactly as the bytes split by
// position, and nothing may fall off the bottom.
TEST(Message, FillsTheConsoleWithoutScrolling) {
  std::vector<std::string> screen(console_rows, std::string(columns, ' '));
  std::vector<int> cells_written(console_rows, 0);
  int cursor_row = 0;
  int cursor_column = 0;
  bool scrolled = false;
  for (char c : text()) {
    if (c == '\r') {
      cursor_column = 0;
    } else if (c == '\n') {
      ++cursor_row;
    } else {
      if (cursor_row >= console_rows) {
        scrolled = true;
        break;
      }
      screen[cursor_row][cursor_column] = c;
      ++cells_written[cursor_row];
      if (++cursor_column == columns) {
        cursor_column = 0;
        ++cursor_row;
      }
    }
  }
  ASSERT_FALSE(scrolled);
  EXPECT_EQ(cursor_row, last_row);
  EXPECT_EQ(cursor_column, 65);
  EXPECT_EQ(cells_written[0], 0) << "row 0 stays empty";
  for (int r = 1; r < last_row; ++r) {
    EXPECT_EQ(cells_written[r], columns) << "row " << r;
    EXPECT_EQ(screen[r], row(r)) << "row " << r << ": " << readable(screen[r]);
  }
  EXPECT_EQ(cells_written[last_row], 65);
  EXPECT_EQ(screen[last_row].substr(0, 65), row(last_row)) << readable(screen[last_row]);
}

}  // namespace
