// SPDX-License-Identifier: MIT
// The --message and --message-encoding options, rows of either program's
// command-line table: the board's own text file that the program reads in
// place of its own, and how its bytes stand for characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontends/cli/command_line.h"
#include "frontends/message_file/message_file.h"

namespace message_file {

// How --help describes a refused file; each program says what follows.
inline constexpr const char* refusals_help =
    "A --message file that breaks the layout is refused as FILE:LINE:COLUMN: and\n"
    "why, one that cannot be read as FILE: and why";

// The row for a program whose command line `Target` keeps the file's name
// in `message` ("-" is standard input).
template <typename Target>
inline constexpr cli::Row<Target> option_row = {{"message", 0, "FILE",
                                                 "a board's own text in place of the program's: a UTF-8\n"
                                                 "file of the screen's rows, as advert-export writes them\n"
                                                 "to FILE.txt (- reads standard input)",
                                                 false},
                                                [](Target& target, const char* value) {
                                                  std::optional<std::string>& message = target.message;
                                                  if (message) throw cli::UsageError("--message is given twice");
                                                  if (*value == '\0')
                                                    throw cli::UsageError("--message needs a file name");
                                                  message = value;
                                                }};

// The encoding that --message-encoding names, in any case: "utf-8" (or
// "utf8") or "cp437" (or "ibm437", "437").
std::optional<Encoding> encoding_named(std::string_view name);

// The row for a program whose command line `Target` keeps the encoding in
// `message_encoding`.
template <typename Target>
inline constexpr cli::Row<Target> encoding_row = {
    {"message-encoding", 0, "ENC",
     "how --message's file is written: utf-8 (the default) or\n"
     "cp437, an old board's bytes, read up to an end-of-file\n"
     "mark (1Ah) and a SAUCE record after it",
     false},
    [](Target& target, const char* value) {
      std::optional<Encoding>& encoding = target.message_encoding;
      if (encoding) throw cli::UsageError("--message-encoding is given twice");
      encoding = encoding_named(value);
      if (!encoding) throw cli::UsageError(std::string("--message-encoding takes utf-8 or cp437, not '") + value + "'");
    }};

// Throws cli::UsageError where the command line `given` names an encoding
// without a file to read in it.
template <typename Target>
void check_given(const Target& given) {
  if (given.message_encoding && !given.message) throw cli::UsageError("--message-encoding needs --message FILE");
}

// The text file that the command line `given` names, read as it says:
// nothing but the program's own text without --message. Prints a refusal on
// standard error and returns false when the file is refused; throws
// cli::UsageError for an encoding without a file (check_given).
template <typename Target>
bool load_given(const Target& given, Message& message) {
  check_given(given);
  if (!given.message) {
    message = stock();
    return true;
  }
  const std::optional<Message> loaded = load(*given.message, given.message_encoding.value_or(Encoding::utf8));
  if (loaded) message = *loaded;
  return loaded.has_value();
}

}  // namespace message_file
