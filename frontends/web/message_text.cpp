// Build-time tool of the web page: the message as plain text for the page's
// readers (screen readers, search engines), decoded from the program's own
// bytes. The text is laid out as the console shows it: each screen row on a
// line of its own, without the spaces that fill it up, from the first row
// with text to the last (message_file::reader_text).
//
// Usage: message_text OUTPUT.txt
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "dressing/message.h"
#include "frontends/message_file/reader_text.h"

namespace {

constexpr int columns = screen::text_columns;

// The rows as the console shows them, in UTF-8, without trailing spaces. The
// message is built to a fixed layout: after the opening CR LF its text fills
// the rows from row 1 on, a whole row every screen::text_columns characters,
// by the console's wrap.
std::vector<std::string> screen_rows() {
  constexpr int text_start = 2;  // after CR LF
  std::vector<std::string> rows;
  for (int start = text_start; start < advert::message_length; start += columns) {
    int end = std::min(start + columns, advert::message_length);
    while (end > start && advert::message[end - 1] == ' ') --end;
    std::string& row = rows.emplace_back();
    for (int i = start; i < end; ++i)
      charset::append_utf8(row, charset::cp437[static_cast<unsigned char>(advert::message[i])]);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: message_text OUTPUT.txt\n", stderr);
    return 2;
  }
  const std::string text = message_file::reader_text(screen_rows());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "message_text: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
