// SPDX-License-Identifier: MIT
#include "frontends/message_file/message_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charset/cp437.h"
#include "frontends/message_file/message_option.h"
#include "frontends/message_file/screen_rows.h"
#include "platform/screen.h"
#include "softpc/program.h"

namespace message_file {

namespace {

// Turns a text file in UTF-8 or code page 437 into the fixed-layout message that the program
// displays, and refuses text that does not fit it. read() collects the bytes from a path or stream
// up to a size limit and hands them to parse(), which sends both encodings through the same
// checks. parse() fills a grid of screen rows and then copies it into the message. Failures travel
// as Refused, which load() turns into a line on stderr and an empty result.
constexpr int last_row = advert::message_last_row;

// The file's lines: line 1 is row 0.
constexpr int line_of(int row) { return row + 1; }
constexpr int last_line = line_of(last_row);

// Read no further: a board's text is 30 rows of at most 80 characters, each
// at most 3 bytes of UTF-8, and trailing spaces that would need an editor
// gone wrong to reach this.
constexpr std::size_t longest_file = std::size_t{1} << 20;

// DOS's end-of-file mark, Ctrl+Z: old text files end with it, and a SAUCE
// record describing the file may follow it.
constexpr char end_of_file = '\x1A';

constexpr const char* allowed_characters =
    "the text takes code page 437's characters 20h to FFh (letters, accents, Greek, box drawing, shades, blocks) "
    "but \"$\" and 7Fh";

// `value` in upper-case hexadecimal, at least `digits` digits. By hand: the
// maker's module would carry printf for this alone.
std::string hex(unsigned value, int digits) {
  std::string text;
  // The lowest digit comes first, so each goes in at the front; hex(10, 2) makes "A" and then
  // "0A". The do loop gives 0 a digit too.
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value != 0 || static_cast<int>(text.size()) < digits);
  return text;
}

std::string code_point(char32_t c) { return "U+" + hex(c, 4); }

// The names of the control characters a text editor may leave in a file.
const char* control_name(char32_t c) {
  switch (c) {
    case 0x00:
      return "NUL";
    case 0x07:
      return "bell";
    case 0x08:
      return "backspace";
    case 0x09:
      return "tab";
    case 0x0B:
      return "vertical tab";
    case 0x0C:
      return "form feed";
    case 0x0D:
      return "carriage return";
    case 0x1A:
      return "Ctrl+Z, end of file to DOS";
    case 0x1B:
      return "escape, which a console with ANSI.SYS would act on";
    case 0x7F:
      return "DEL";
    default:
      return nullptr;
  }
}

using charset::cp437_byte;

// Line and column count from 1.
[[noreturn]] void refuse(const std::string& name, int line, int column, const std::string& what) {
  throw Refused(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
}

// Why character `c` cannot stand in the text, or an empty string.
std::string fault(char32_t c) {
  if (c == '$') return "\"$\" would end the DOS display string there; " + std::string(allowed_characters);
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    const char* name = control_name(c);
    return "control character " + code_point(c) + (name ? std::string(" (") + name + ")" : "") +
           "; a row holds printable characters and spaces only";
  }
  // The checks above look at the Unicode value, those below at the byte: U+2302 is printable in
  // Unicode but 7Fh in the code page, and U+263A is 01h.
  const int byte = cp437_byte(c);
  if (byte < 0) return code_point(c) + " is not in code page 437; " + allowed_characters;
  if (byte == 0x7F) return code_point(c) + " is code page 437's 7Fh, the control character DEL; " + allowed_characters;
  if (byte < 0x20)
    return code_point(c) + " is code page 437's " + hex(byte, 2) + "h, where the console's control characters lie; " +
           allowed_characters;
  return {};
}

}  // namespace

std::string utf8_of_cp437(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(end_of_file));
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes keep their value instead of taking the table's picture, so parse() still finds
    // the line ends and refuses a tab as a control character.
    if (byte < 0x20 || byte == 0x7F)
      text += c;
    else
      charset::append_utf8(text, charset::cp437[byte]);
  }
  return text;
}

// Decodes until a sequence fails: plain ASCII and empty input count as UTF-8, while a lone 84h
// makes it code page 437.
Encoding likely_encoding(std::string_view bytes) {
  while (!bytes.empty()) {
    const charset::Decoded c = charset::decode_utf8(bytes);
    if (c.length == 0) return Encoding::cp437;
    bytes.remove_prefix(static_cast<std::size_t>(c.length));
  }
  return Encoding::utf8;
}

Message stock() {
  Message message;
  const auto bytes = pc::stock_message();
  std::copy(bytes.begin(), bytes.end(), message.begin());
  return message;
}

Message parse(std::string_view bytes, const std::string& name, Encoding encoding) {
  // The second call has UTF-8, so this goes one level deep. Each byte becomes one character, so
  // reported columns still match the file. Text after Ctrl+Z is dropped on this path; in UTF-8
  // input the mark itself is refused.
  if (encoding == Encoding::cp437) return parse(utf8_of_cp437(bytes), name, Encoding::utf8);
  // A byte order mark would otherwise be decoded as U+FEFF and refused as the first character.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);

  // The rows in code page 437, filled up with spaces.
  std::array<std::array<char, screen::text_columns>, screen::text_rows> cells;
  for (auto& row : cells) row.fill(' ');

  int line = 0;
  while (!bytes.empty()) {
    ++line;
    // A last line without a line feed takes all that is left; a line feed at the very end starts
    // no further line.
    std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // A carriage return belongs to the line end just before a line feed; anywhere else it stays in
    // the text and fault() refuses it.
    if (end != std::string_view::npos && text.ends_with('\r')) text.remove_suffix(1);
    // This must come before row is used as an index into cells. Extra lines are refused even when
    // empty.
    if (line > last_line)
      refuse(name, line, 1,
             "more than " + std::to_string(last_line) + " lines; the screen has " + std::to_string(screen::text_rows) +
                 " rows, line " + std::to_string(line_of(0)) + " for row 0 (empty) to line " +
                 std::to_string(last_line) + " for row " + std::to_string(last_row));

    const int row = line - 1;
    const int width = row == 0 ? 0 : advert::message_row_width(row);
    std::string encoded;
    for (int column = 1; !text.empty(); ++column) {
      const charset::Decoded c = charset::decode_utf8(text);
      if (c.length == 0)
        refuse(name, line, column,
               "invalid UTF-8 (byte " + hex(static_cast<unsigned char>(text[0]), 2) + "h); the text must be UTF-8");
      if (const std::string why = fault(c.value); !why.empty()) refuse(name, line, column, why);
      // One byte a character from here on, so encoded.size() is the row's width in columns,
      // however long its UTF-8 was.
      encoded += static_cast<char>(cp437_byte(c.value));
      text.remove_prefix(c.length);
    }
    while (!encoded.empty() && encoded.back() == ' ') encoded.pop_back();

    // Checked before the width, which is 0 here and would give a misleading reason. Trailing
    // spaces are gone, so what is left holds some other character: two spaces and an X report
    // column 3.
    if (row == 0 && !encoded.empty())
      refuse(name, line, static_cast<int>(encoded.find_first_not_of(' ')) + 1,
             "the first line must be empty: row 0 stays blank (the message opens with CR LF there); "
             "the text starts on line " +
                 std::to_string(line_of(1)));
    // The column reported is the first one too many: 81 for a row of width 80.
    if (static_cast<int>(encoded.size()) > width)
      refuse(name, line, width + 1,
             row == last_row
                 ? "line " + std::to_string(last_line) + " has " + std::to_string(encoded.size()) +
                       " characters; the last line takes at most " + std::to_string(advert::message_last_length) +
                       " (row " + std::to_string(last_row) + " ends at column " +
                       std::to_string(advert::message_last_length - 1) + ", so the screen never scrolls)"
                 : "line " + std::to_string(line) + " has " + std::to_string(encoded.size()) + " characters; lines " +
                       std::to_string(line_of(1)) + " to " + std::to_string(line_of(last_row - 1)) + " take at most " +
                       std::to_string(screen::text_columns));
    // The rest of the row keeps the spaces it was filled with.
    std::copy(encoded.begin(), encoded.end(), cells[row].begin());
  }

  Message message;
  // The opening stands for row 0. Each later row goes to its fixed place at full width, spaces
  // included, so short or absent lines shift nothing, and "$" ends the string for DOS.
  std::copy_n(advert::message_opening, advert::message_text_start, message.begin());
  for (int row = 1; row <= last_row; ++row)
    std::copy_n(cells[row].begin(), advert::message_row_width(row), message.begin() + advert::message_row_start(row));
  message[advert::message_length] = '$';
  return message;
}

Message read(const std::string& path, Encoding encoding) {
  const bool standard_input = path == "-";
  // Through the C library's streams, as every host has them; a folder opens
  // on some and fails at the first read.
  std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
  const int open_error = errno;
  // Closes the file even when read() throws, but leaves standard input open.
  struct Closer {
    std::FILE* file;
    bool own;
    ~Closer() {
      if (own && file) std::fclose(file);
    }
  } closer{file, !standard_input};
  // The other read() takes the reason for a null file from errno, so the value from fopen() is put
  // back right before the call.
  errno = open_error;
  return read(file, standard_input ? standard_input_name : path, encoding);
}

Message read(std::FILE* file, const std::string& name, Encoding encoding) {
  const auto cannot = [&](int error) -> Message {
    throw Refused(name + ": cannot be read: " + std::strerror(error) + "; give a UTF-8 text file of at most " +
                  std::to_string(last_line) + " lines, or - for standard input");
  };
  if (!file) return cannot(errno);

  std::string bytes;
  char buffer[65536];
  for (;;) {
    // Cleared so that an old value is not taken for this read's error; if it is still 0 after a
    // failure, EIO stands in.
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    // Added before the error check, so bytes that arrived ahead of an interruption are kept.
    bytes.append(buffer, got);
    if (bytes.size() > longest_file)
      throw Refused(name + ": more than " + std::to_string(longest_file >> 20) + " MiB; a board's text is " +
                    std::to_string(last_line) + " lines of at most " + std::to_string(screen::text_columns) +
                    " characters");
    // A full buffer means more may follow. A short count is the end or an error, and ferror()
    // tells which.
    if (got == sizeof buffer) continue;
    if (!std::ferror(file)) break;
    // A signal that cut a read short: read on.
    if (errno == EINTR) {
      // The error flag would otherwise stay set and make the end of the file look like a failure.
      std::clearerr(file);
      continue;
    }
    return cannot(errno ? errno : EIO);
  }
  return parse(bytes, name, encoding);
}

std::optional<Message> load(const std::string& path, Encoding encoding) {
  try {
    const Message message = read(path, encoding);
    // Reached only when read() has succeeded, so a refused file loads nothing.
    pc::load_message(message);
    return message;
  } catch (const Refused& refused) {
    std::fprintf(stderr, "%s\n", refused.what());
    return std::nullopt;
  }
}

std::optional<Encoding> encoding_named(std::string_view name) {
  std::string lower;
  // Folds A to Z by hand, so the locale has no say in it.
  for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "utf-8" || lower == "utf8") return Encoding::utf8;
  if (lower == "cp437" || lower == "ibm437" || lower == "437") return Encoding::cp437;
  return std::nullopt;
}

std::vector<std::string> rows(const Message& message) { return screen_rows(message.data()); }

}  // namespace message_file
