// The --message option, a row of either program's command-line table: the
// board's own text file that the program reads in place of its own.
#pragma once

#include <optional>
#include <string>

#include "frontends/cli/command_line.h"

namespace message_file {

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

}  // namespace message_file
