// SPDX-License-Identifier: MIT
// Runs a program through the shell as its users would, its output streams
// into files, and reads back what it wrote.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace command_run {

struct Outcome {
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out, err;
};

// `text` as one shell word.
inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `words` after the shell text `prefix` (say "env -u DISPLAY"), standard
// input from /dev/null, standard output and error into files in `dir` (so
// that neither is a terminal), or standard output into `out_target` when
// given (say /dev/full).
inline Outcome run(const std::vector<std::string>& words, const std::filesystem::path& dir,
                   const std::string& prefix = "", const std::string& out_target = "") {
  std::string command = prefix;
  for (const std::string& word : words) command.append(command.empty() ? "" : " ").append(quoted(word));
  const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  command.append(" >").append(quoted(out_target.empty() ? out.string() : out_target));
  command.append(" 2>").append(quoted(err.string()));
  command.append(" </dev/null");
  int status = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = slurp(out);
  outcome.err = slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return outcome;
}

}  // namespace command_run
