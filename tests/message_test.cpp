// Checks the built message bytes against the screen layout they are made for.
#include "dressing/message.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace {

constexpr int columns = screen::text_columns;
constexpr int console_rows = screen::text_rows;
constexpr int last_row = 29;
constexpr int total_length = 2307;

// The message without its terminator.
std::string_view text() { return {advert::message, total_length}; }

unsigned byte_at(int i) { return static_cast<unsigned char>(advert::message[i]); }

// Screen row r (1-29) as it lies in the bytes after the opening CR LF.
std::string_view row(int r) {
  const int length = r == last_row ? 65 : columns;
  return text().substr(2 + (r - 1) * columns, length);
}

bool blank(std::string_view cells) { return cells.find_first_not_of(' ') == std::string_view::npos; }

// Code page 437 back to UTF-8, for readable failure messages.
std::string readable(std::string_view cells) {
  std::string out;
  for (char c : cells) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x84)
      out += "\xc3\xa4";
    else if (b == 0x94)
      out += "\xc3\xb6";
    else if (b < 0x20 || b >= 0x7f)
      out += '?';
    else
      out += c;
  }
  return out;
}

bool opens_with_cr_lf() { return byte_at(0) == 0x0d && byte_at(1) == 0x0a; }

bool terminated_by_dollar() { return byte_at(total_length) == '$'; }

bool no_other_dollar() {
  for (int i = 0; i < total_length; ++i)
    if (byte_at(i) == '$') return false;
  return true;
}

bool no_control_after_cr_lf() {
  for (int i = 2; i < total_length; ++i)
    if (byte_at(i) < 0x20 || byte_at(i) == 0x7f) return false;
  return true;
}

bool high_bytes_only_a_and_o_umlaut() {
  for (int i = 0; i < total_length; ++i)
    if (byte_at(i) > 0x7f && byte_at(i) != 0x84 && byte_at(i) != 0x94) return false;
  return true;
}

bool column_0_free_in_rows_1_to_28() {
  for (int r = 1; r < last_row; ++r)
    if (row(r)[0] != ' ') return false;
  return true;
}

bool last_row_in_columns_12_to_64() {
  const std::string_view last = row(last_row);
  return last.size() == 65 && blank(last.substr(0, 12)) && last.substr(12, 3) == ">>>" && last.substr(62, 3) == "<<<";
}

bool separating_rows_blank() {
  for (int r : {8, 17, 23, 28})
    if (!blank(row(r))) return false;
  return true;
}

bool text_rows_filled() {
  for (int r = 1; r <= last_row; ++r) {
    const bool separator = r == 8 || r == 17 || r == 23 || r == 28;
    if (!separator && blank(row(r))) return false;
  }
  return true;
}

bool speech_quoted_from_row_9_to_16() {
  std::vector<int> quote_rows;
  for (int r = 1; r <= last_row; ++r)
    for (char c : row(r))
      if (c == '\'') quote_rows.push_back(r);
  return quote_rows == std::vector<int>{9, 16};
}

bool board_named_in_call_to_action() { return row(24).find("BBS") != std::string_view::npos; }

struct Rule {
  const char* what;
  bool (*holds)();
};

TEST(Message, FollowsTheScreenLayout) {
  ASSERT_EQ(sizeof advert::message, 2308u);
  const Rule rules[] = {
      {"opens with CR LF", opens_with_cr_lf},
      {"the 2,308th byte is the $ terminator", terminated_by_dollar},
      {"no $ before the terminator", no_other_dollar},
      {"no control characters after the opening CR LF", no_control_after_cr_lf},
      {"no bytes above 7Fh but 84h and 94h", high_bytes_only_a_and_o_umlaut},
      {"rows 1-28 have a space in column 0", column_0_free_in_rows_1_to_28},
      {"row 29 has spaces in 0-11, >>> at 12 and <<< ending at 64", last_row_in_columns_12_to_64},
      {"rows 8, 17, 23 and 28 are blank", separating_rows_blank},
      {"every other row carries text", text_rows_filled},
      {"the only quotes open in row 9 and close in row 16", speech_quoted_from_row_9_to_16},
      {"row 24 names the board", board_named_in_call_to_action},
  };
  for (const Rule& rule : rules) EXPECT_TRUE(rule.holds()) << rule.what;
}

// A line of text as a row carries it: filled up with spaces to 80 cells.
std::string filled(std::string_view line) {
  std::string cells(line);
  cells.resize(columns, ' ');
  return cells;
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
