// SPDX-License-Identifier: MIT
#include "frontends/cli/command_line.h"

#include <getopt.h>

#include <algorithm>

namespace cli {

namespace {

// getopt's code for the long name of options[i]: long_code + i, above every
// character a short option can be.
constexpr int long_code = 0x100;

std::string spelled(const Option& option) { return std::string("--") + option.name; }

}  // namespace

void parse_options(int argc, char* const* argv, const std::vector<const Option*>& options, Spelling spelling,
                   const std::function<void(std::size_t index, const char* value)>& handle) {
  // "-": arguments that are not options come back in order, as code 1;
  // ":": a missing value comes back as ':', and getopt prints nothing.
  std::string short_options = "-:";
  std::vector<option> long_options;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& row = *options[i];
    long_options.push_back(
        {row.name, row.value_name ? required_argument : no_argument, nullptr, long_code + static_cast<int>(i)});
    if (row.short_name != 0) {
      short_options += row.short_name;
      if (row.value_name) short_options += ':';
    }
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  optind = 0;  // glibc starts afresh, so that a command line can be read more than once
  for (;;) {
    const int at = std::max(optind, 1);  // the argument getopt looks at
    const int code = spelling == Spelling::single_dash
                         ? getopt_long_only(argc, argv, short_options.c_str(), long_options.data(), nullptr)
                         : getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const std::string word = at < argc ? argv[at] : "";
    if (code == 1) throw UsageError("unknown argument '" + word + "'");
    if (code == ':' || code == '?') {
      // optopt: the option's code, or 0 for a long name that is none of ours.
      if (optopt >= long_code) {
        const std::string name = spelled(*options[optopt - long_code]);
        throw UsageError(name + (code == ':' ? " needs a value" : " takes no value"));
      }
      if (optopt != 0) {
        const std::string name = std::string("-") + static_cast<char>(optopt);
        throw UsageError(code == ':' ? name + " needs a value" : "unknown option '" + name + "'");
      }
      throw UsageError("unknown option '" + word + "'");
    }
    std::size_t index = 0;
    if (code >= long_code) {
      index = code - long_code;
      // getopt takes any unambiguous beginning of a name: only the whole one counts.
      std::string written = word.substr(std::min(word.find_first_not_of('-'), word.size()));
      written.resize(std::min(written.find('='), written.size()));
      if (written != options[index]->name) throw UsageError("unknown option '" + word + "'");
    } else {
      while (options[index]->short_name != code) ++index;
    }
    handle(index, options[index]->value_name ? optarg : nullptr);
    if (options[index]->ends_options) return;
  }
  // What follows "--".
  if (optind < argc) throw UsageError("unknown argument '" + std::string(argv[optind]) + "'");
}

std::string describe(const std::vector<const Option*>& options) {
  // A head wider than this stands on a line of its own, the help below it.
  constexpr std::size_t widest_head = 18;
  std::vector<std::string> heads;
  std::size_t width = 0;
  for (const Option* option : options) {
    const std::string value = option->value_name ? std::string(" ") + option->value_name : "";
    std::string head = "  ";
    if (option->short_name != 0) head += std::string("-") + option->short_name + value + ", ";
    head += spelled(*option) + value;
    if (head.size() <= widest_head) width = std::max(width, head.size());
    heads.push_back(head);
  }
  const std::size_t column = width + 2;
  std::string text;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string help = options[i]->help;
    std::string head = heads[i];
    if (head.size() + 2 > column) {
      text += head + "\n";
      head.clear();
    }
    for (std::size_t start = 0; start <= help.size();) {
      const std::size_t end = std::min(help.find('\n', start), help.size());
      head.resize(column, ' ');
      text += head + help.substr(start, end - start) + "\n";
      head.clear();
      start = end + 1;
    }
  }
  return text;
}

}  // namespace cli
