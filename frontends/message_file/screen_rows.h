// SPDX-License-Identifier: MIT
// The screen's rows of a message laid out as dressing/message.h says: the
// one walk over its rows, for advert-export's text and the page's readers.
// Header alone, so that the build machine's tool that writes the stock
// page's text (frontends/web/message_text.cpp) compiles it too.
#pragma once

#include <string>
#include <vector>

#include "charset/cp437.h"
#include "dressing/message.h"

namespace message_file {

// Rows 0 to 29 of `message` (message_length bytes of code page 437) as
// UTF-8, without the spaces that fill them up.
inline std::vector<std::string> screen_rows(const char* message) {
  std::vector<std::string> lines(screen::text_rows);
  for (int row = 1; row <= advert::message_last_row; ++row) {
    const int start = advert::message_row_start(row);
    int length = advert::message_row_width(row);
    while (length > 0 && message[start + length - 1] == ' ') --length;
    for (int i = 0; i < length; ++i)
      charset::append_utf8(lines[row], charset::cp437[static_cast<unsigned char>(message[start + i])]);
  }
  return lines;
}

}  // namespace message_file
