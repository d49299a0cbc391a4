// SPDX-License-Identifier: MIT
// advert-export's command line: what to write and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontends/formats/format.h"
#include "frontends/message_file/message_file.h"

namespace exporter {

struct ExportOptions {
  enum class Action { run, help, version };
  Action action = Action::run;
  // The frames: one still, or a range to animate (first <= last).
  std::int64_t first = 0, last = 0;
  bool animated = false;
  const formats::Format* format = nullptr;
  int scale = 1;
  bool lossless = false;
  std::string output;                  // "-": standard output
  std::optional<std::string> message;  // a board's own text file; "-" is standard input
  std::optional<message_file::Encoding> message_encoding;
  std::optional<std::string> lang;   // the text's language tag, for a format that takes one
  formats::NumberedName numbered;    // the output's name, for a numbered format
  std::optional<int> rows;           // for a format that takes rows
  std::optional<std::string> title;  // for a format with a SAUCE record, in code page 437
  std::string author, group;         // the same
};

// Reads advert-export's command line: the options, checked against each
// other and against the output's format (what --format names, or else the
// output's extension, in any case).
// Throws cli::UsageError.
ExportOptions parse_options(int argc, char* const* argv);

// What --help prints.
std::string usage_text();

}  // namespace exporter
