// SPDX-License-Identifier: MIT
// How far the programs read a command line: in order, the first --help or
// --version ending the reading, as GNU programs do. What stands before it
// must be right; what follows it is not read (a file it names is not opened,
// an option is not checked against the others).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace option_readings {

enum class Ends { help, version, usage_error };

struct Reading {
  std::vector<std::string> args;
  Ends ends;
};
inline void PrintTo(const Reading& r, std::ostream* os) {
  for (const std::string& arg : r.args) *os << "'" << arg << "' ";
}

inline const Reading readings[] = {
    {{"--help"}, Ends::help},
    {{"--version"}, Ends::version},
    {{"--help", "--version"}, Ends::help},
    {{"--version", "--help"}, Ends::version},
    {{"-h", "x"}, Ends::help},
    {{"--help", "extra"}, Ends::help},
    {{"--version", "x"}, Ends::version},
    {{"--help", "--no-such-option"}, Ends::help},
    {{"--help", "--message"}, Ends::help},
    {{"--help", "--", "x"}, Ends::help},
    {{"--message", "no-such-file.txt", "--help"}, Ends::help},
    {{"--message", "no-such-file.txt", "--version"}, Ends::version},
    {{"--message-encoding", "cp437", "--help"}, Ends::help},
    {{"--no-such-option", "--help"}, Ends::usage_error},
    {{"x", "--help"}, Ends::usage_error},
    {{"--message=", "--help"}, Ends::usage_error},
    {{"--message", "a.txt", "--message", "b.txt", "--version"}, Ends::usage_error},
    {{"--message-encoding", "latin1", "--help"}, Ends::usage_error},
    {{"--help=1"}, Ends::usage_error},
    {{"--", "--help"}, Ends::usage_error},
};

}  // namespace option_readings
