// SPDX-License-Identifier: MIT
// Both programs' command lines, read with getopt_long from one table of
// options a program: each row names an option, the value it takes, its line
// in --help and what it does. Adding an option is adding a row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "frontends/process/error.h"

namespace cli {

// A request that the program does not take, the command line above all:
// `what` is one line saying why, without the program's name; the program
// then points to its help.
struct UsageError : process::Error {
  explicit UsageError(const std::string& what) : process::Error(what, process::Exit::usage) {}
};

struct Option {
  const char* name;        // the long name, without dashes
  char short_name;         // 0: none
  const char* value_name;  // nullptr: the option takes no value
  const char* help;        // its text in --help; '\n' starts a further line
  bool ends_options;       // what follows it is not read (--help, --version), as in GNU programs
};

// A row of a program's table: the option and what it does to `Target`,
// given the option's value (nullptr for an option without one). A handler
// throws UsageError for a value or a repetition it refuses.
template <typename Target>
struct Row : Option {
  void (*handle)(Target& target, const char* value);
};

enum class Spelling {
  gnu,          // --name, --name=value, -c, -cVALUE
  single_dash,  // -name and -name=value as well (getopt_long_only)
};

// Reads argv[1] to argv[argc - 1] in order, calling `handle(i, value)` for
// each option, i its index in `options`, until the end or an option that
// ends_options. Long names must be given whole: an abbreviation is refused,
// so that an option added later never changes what an existing command line
// means. An argument that is not an option is refused too. Throws
// UsageError.
void parse_options(int argc, char* const* argv, const std::vector<const Option*>& options, Spelling spelling,
                   const std::function<void(std::size_t index, const char* value)>& handle);

// The options' part of --help: one entry a row, "  -c, --name VALUE  help",
// the help text lined up in one column (below a head too wide for it).
std::string describe(const std::vector<const Option*>& options);

// The options of a program's table of rows.
template <typename Target, std::size_t n>
std::vector<const Option*> options_of(const Row<Target> (&rows)[n]) {
  std::vector<const Option*> options;
  for (const Row<Target>& row : rows) options.push_back(&row);
  return options;
}

// Reads the command line into `target`, each option through its row.
template <typename Target, std::size_t n>
void parse(int argc, char* const* argv, const Row<Target> (&rows)[n], Spelling spelling, Target& target) {
  parse_options(argc, argv, options_of(rows), spelling,
                [&](std::size_t index, const char* value) { rows[index].handle(target, value); });
}

}  // namespace cli
