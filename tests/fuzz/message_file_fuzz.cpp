// SPDX-License-Identifier: MIT
// Feeds a board's text file reader arbitrary bytes, read as UTF-8 and as
// code page 437: it either lays them out into a message the display-string
// call can print as it stands (which reads back as the same rows), or
// refuses them at a line and column; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/message_file/message_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "message_file_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

const std::string name = "board.txt";

void check_layout(const message_file::Message& message) {
  if (message[0] != '\r' || message[1] != '\n') fail("the message does not open with CR LF");
  if (message[advert::message_length] != '$') fail("the message does not end with $");
  for (int i = 2; i < advert::message_length; ++i) {
    const unsigned byte = static_cast<unsigned char>(message[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '$')
      fail("a byte the console would not print as it stands at", std::to_string(i));
  }
  std::string text;
  for (const std::string& row : message_file::rows(message)) text += row + "\n";
  if (message_file::parse(text, name) != message) fail("the rows do not read back as the same message");
}

// "board.txt:LINE:COLUMN: why", LINE 1 to 31 and COLUMN from 1, at most three
// lines. A character that cannot stand is refused where it stands, before the
// line's length is known, so COLUMN runs as far as a line of the largest file
// the reader takes (1 MiB: seven digits).
void check_refusal(const std::string& what) {
  std::string_view rest(what);
  if (!rest.starts_with(name + ":")) fail("a refusal that does not name the file:", what);
  rest.remove_prefix(name.size() + 1);
  for (int part = 0; part < 2; ++part) {
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > (part == 0 ? 2 : 7) || rest[0] == '0' || digits == rest.size() || rest[digits] != ':')
      fail("a refusal without its line and column:", what);
    if (part == 0 && std::stoi(std::string(rest.substr(0, digits))) > 31) fail("a refusal beyond line 31:", what);
    rest.remove_prefix(digits + 1);
  }
  if (!rest.starts_with(" ") || rest.size() < 10) fail("a refusal that does not say why:", what);
  int lines = 1;
  for (char c : rest) lines += c == '\n';
  if (lines > 3) fail("a refusal of more than three lines:", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const message_file::Encoding encoding : {message_file::Encoding::utf8, message_file::Encoding::cp437}) {
    try {
      check_layout(message_file::parse(bytes, name, encoding));
    } catch (const message_file::Refused& refused) {
      check_refusal(refused.what());
    }
  }
  message_file::likely_encoding(bytes);
  return 0;
}
