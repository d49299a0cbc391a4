// Build-time tool of the web page: the message as plain text for the page's
// readers (screen readers, search engines), decoded from the program's own
// bytes. The text is laid out as the console shows it: each screen row on a
// line of its own, without the spaces that fill it up, from the first row
// with text to the last.
//
// Usage: message_text OUTPUT.txt
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "dressing/message.h"

namespace {

constexpr int columns = screen::text_columns;

// The rows as the console shows them. The message is built to a fixed
// layout: after the opening CR LF its text fills the rows from row 1 on,
// a whole row every screen::text_columns characters, by the console's wrap.
std::vector<std::u32string> screen_rows() {
  constexpr int text_start = 2;  // after CR LF
  std::vector<std::u32string> rows;
  for (int start = text_start; start < advert::message_length; start += columns) {
    std::u32string& row = rows.emplace_back();
    for (int i = start; i < std::min(start + columns, advert::message_length); ++i)
      row += charset::cp437[static_cast<unsigned char>(advert::message[i])];
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: message_text OUTPUT.txt\n", stderr);
    return 2;
  }
  std::vector<std::u32string> rows = screen_rows();
  for (std::u32string& row : rows) row.erase(row.find_last_not_of(U' ') + 1);
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::size_t end = rows.size();
  while (end > first && rows[end - 1].empty()) --end;

  std::string text;
  for (std::size_t r = first; r < end; ++r) {
    if (r > first) text += '\n';
    for (char32_t cp : rows[r]) charset::append_utf8(text, cp);
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "message_text: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
