// advert-export's command line: what to write and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace exporter {

enum class Format { png, png_series, gif, webp, mp4, webm, mkv, y4m, planes, text, com, html };

// A file name with one printf-style frame number in it: %d or %0Nd; %% is a
// percent sign.
struct NumberedName {
  std::string before, after;  // around the number, %% already made %
  int digits = 0;             // the least digits, padded with zeros

  std::string operator()(std::int64_t frame) const;
};

struct ExportOptions {
  enum class Action { run, help, version };
  Action action = Action::run;
  // The frames: one still, or a range to animate (first <= last).
  std::int64_t first = 0, last = 0;
  bool animated = false;
  Format format = Format::png;
  int scale = 1;
  bool lossless = false;
  std::string output;                  // "-": standard output
  std::optional<std::string> message;  // a board's own text file; "-" is standard input
  std::optional<std::string> lang;     // the text's language tag, for Format::html
  NumberedName numbered;               // the output's name, for Format::png_series
};

// Reads advert-export's command line: the options, checked against each
// other and against the output's format (what --format names, or else the
// output's extension, in any case).
// Throws cli::UsageError.
ExportOptions parse_options(int argc, char* const* argv);

// What --help prints.
std::string usage_text();

bool is_video(Format format);

}  // namespace exporter
