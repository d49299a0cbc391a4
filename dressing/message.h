// The advertisement text, printed once through the DOS display-string call.
#pragma once

#include "platform/screen.h"

namespace advert {

// Laid out for the 80x30 console of mode 12h: CR LF leaves row 0 empty,
// rows 1-28 are 80 characters each and reach the next row by the console's
// own wrap, and row 29 ends at column 64 so that the screen never scrolls.
inline constexpr int message_full_rows = 28;    // rows 1-28
inline constexpr int message_last_column = 12;  // row 29 stands in columns 12-64
inline constexpr int message_last_length = 65;
inline constexpr int message_length = 2 + message_full_rows * screen::text_columns + message_last_length;

// Code page 437 text of message_length bytes, then the "$" terminator. One of
// the program's data items (platform/program_data.h): a host may load
// another text of the same layout in its place before a run.
extern char message[message_length + 1];

}  // namespace advert
