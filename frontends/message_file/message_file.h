// SPDX-License-Identifier: MIT
// A board's own text: a UTF-8 text file with one line per console row, as
// advert-export -o FILE.txt writes the screen's text, laid out into the
// message that the program prints.
//
// Line 1 is row 0 and stays empty (the message opens with CR LF there);
// lines 2 to 29 are rows 1 to 28, at most 80 characters each; line 30 is
// row 29, at most 65, so that the screen never scrolls. Fewer lines leave the
// rows after them blank, trailing spaces do not count, LF or CR LF end a
// line and a UTF-8 byte order mark is skipped. Every character must be one
// of code page 437's 20h to FFh as the PC shows them, except "$", which
// would end the display string there, and 7Fh, DEL.
//
// A file written on an old board may be in code page 437 instead: each byte
// is then one character, and an end-of-file mark (1Ah) ends the text, so
// that a SAUCE record after it is not read.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dressing/message.h"
#include "frontends/process/error.h"

namespace message_file {

// The message as the display-string call takes it: advert::message_length
// (2,307) bytes and the "$".
using Message = std::array<char, advert::message_length + 1>;

// The program's own text (advert::message as the program file holds it).
Message stock();

// A refusal: what() is "FILE:LINE:COLUMN: what is wrong and what is allowed"
// (at most three lines). A file that cannot be read at all is "FILE: why".
struct Refused : process::Error {
  using process::Error::Error;
};

// How the file's bytes stand for characters.
enum class Encoding { utf8, cp437 };

// UTF-8 where the bytes are all UTF-8, as a text file of today is; code page
// 437 otherwise, as an old board's is.
Encoding likely_encoding(std::string_view bytes);

// A code page 437 text as UTF-8, up to its end-of-file mark, as parse()
// reads it: each byte one character, so that lines and columns stay where
// they were; the control bytes stay the control characters they are.
std::string utf8_of_cp437(std::string_view bytes);

// The name the refusals give standard input.
inline constexpr const char* standard_input_name = "(standard input)";

// Reads and lays out the text file at `path` ("-" = standard input); throws
// Refused.
Message read(const std::string& path, Encoding encoding = Encoding::utf8);

// The same from `file`, open for reading (left open), or null where opening
// it failed with errno (a host that opens files by names of its own, as
// Windows' wide-character names); `name` is what the refusals call the file.
Message read(std::FILE* file, const std::string& name, Encoding encoding = Encoding::utf8);

// The same for bytes already read; `name` is what the refusals call the file.
Message parse(std::string_view bytes, const std::string& name, Encoding encoding = Encoding::utf8);

// The screen's rows 0-29 of a laid-out message as UTF-8 lines (no trailing
// spaces), as advert-export -o FILE.txt writes them.
std::vector<std::string> rows(const Message& message);

// Reads the text file at `path`, loads it into the software PC's program
// for every run after it (pc::load_message) and returns it. Refused, it
// prints the refusal on standard error, as the programs report it, and
// returns nothing.
std::optional<Message> load(const std::string& path, Encoding encoding = Encoding::utf8);

}  // namespace message_file
