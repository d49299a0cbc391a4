// SPDX-License-Identifier: MIT
// Build-time tool of the web page: the message as plain text for the page's
// readers (screen readers, search engines), decoded from the program's own
// bytes. The text is laid out as the console shows it: each screen row on a
// line of its own, without the spaces that fill it up, from the first row
// with text to the last (message_file::reader_text).
//
// Usage: message_text OUTPUT.txt
#include <cstdio>
#include <string>

#include "dressing/message.h"
#include "frontends/message_file/reader_text.h"
#include "frontends/message_file/screen_rows.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: message_text OUTPUT.txt\n", stderr);
    return 2;
  }
  const std::string text = message_file::reader_text(message_file::screen_rows(advert::message));
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "message_text: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
