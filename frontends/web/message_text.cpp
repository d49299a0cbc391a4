// Build-time tool of the web page: the message as plain text for the page's
// readers (screen readers, search engines), decoded from the program's own
// bytes. The text is laid out as the console shows it: each screen row on a
// line of its own, without the spaces that fill it up, from the first row
// with text to the last.
//
// Usage: message_text OUTPUT.txt
#include <cstdio>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "softpc/font/cp437.h"

namespace {

constexpr int columns = screen::text_columns;

// The rows as the teletype fills them: CR goes to column 0, LF down a row,
// column 79 wraps.
std::vector<std::u32string> screen_rows() {
  std::vector<std::u32string> rows(1);
  int column = 0;
  for (int i = 0; i < advert::message_length; ++i) {
    auto byte = static_cast<unsigned char>(advert::message[i]);
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      rows.emplace_back();
    } else {
      if (column == columns) {
        rows.emplace_back();
        column = 0;
      }
      std::u32string& row = rows.back();
      if (static_cast<int>(row.size()) <= column) row.resize(column + 1, U' ');
      row[column++] = pc::cp437[byte];
    }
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
    for (char32_t cp : rows[r]) pc::append_utf8(text, cp);
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "message_text: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
