// SPDX-License-Identifier: MIT
// The advertisement text, printed once through the DOS display-string call.
#pragma once

#include "platform/screen.h"

namespace advert {

// Laid out for the 80x30 console of mode 12h: CR LF leaves row 0 empty,
// rows 1-28 are 80 characters each and reach the next row by the console's
// own wrap, and row 29 ends at column 64 so that the screen never scrolls.
inline constexpr char message_opening[] = "\r\n";  // CR LF: row 0 stays empty
inline constexpr int message_text_start = sizeof message_opening - 1;
inline constexpr int message_last_row = screen::text_rows - 1;  // row 29
inline constexpr int message_full_rows = message_last_row - 1;  // rows 1-28
inline constexpr int message_last_column = 12;                  // row 29 stands in columns 12-64
inline constexpr int message_last_length = 65;
inline constexpr int message_length =
    message_text_start + message_full_rows * screen::text_columns + message_last_length;

// Where screen row `row` (1 to message_last_row) starts in the message, and
// how many of its columns the message holds.
constexpr int message_row_start(int row) { return message_text_start + (row - 1) * screen::text_columns; }
constexpr int message_row_width(int row) {
  return row == message_last_row ? message_last_length : screen::text_columns;
}

// Code page 437 text of message_length bytes, then the "$" terminator. One of
// the program's data items (platform/program_data.h): a host may load
// another text of the same layout in its place before a run.
extern char message[message_length + 1];

}  // namespace advert
