// SPDX-License-Identifier: MIT
// advert-export's output formats, each one file of this folder behind this
// interface: what it is called, which options go with it, and how it writes
// what the command line asks for. The table of them is formats.cpp's.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "frontends/message_file/message_file.h"

namespace formats {

// Which frames a format writes: none (it stands for the whole program, or
// for the text that stands from start-up on), one, a range, or either.
enum class Frames { none, one, range, either };
// Whether --lossless applies to a format, and whether it needs it.
enum class Lossless { no, optional, required };

// A file name with one printf-style frame number in it: %d or %0Nd; %% is a
// percent sign.
struct NumberedName {
  std::string before, after;  // around the number, %% already made %
  int digits = 0;             // the least digits, padded with zeros

  std::string operator()(std::int64_t frame) const;
};

// How far a long write has come, for the program to show: start() once with
// the units the write will do, then update() as they are done, finish()
// when they all are.
class Progress {
 public:
  virtual void start(std::int64_t total) = 0;
  virtual void update(std::int64_t done) = 0;
  virtual void finish() = 0;

 protected:
  ~Progress() = default;
};

// Shows nothing: the progress of a write that nobody watches.
class NoProgress final : public Progress {
 public:
  void start(std::int64_t) override {}
  void update(std::int64_t) override {}
  void finish() override {}
};
inline NoProgress no_progress;

// What the command line asks a format to write, checked against the
// format's traits.
struct Request {
  std::int64_t first = 0, last = 0;  // the frames: one still is first == last
  int scale = 1;                     // each pixel a scale x scale square
  bool lossless = false;
  std::string output;               // "-": standard output
  NumberedName numbered;            // the output's name, for a numbered format
  message_file::Message message{};  // the text the program shows
  std::optional<std::string> lang;  // the text's language tag, for a format that takes one
  // When the --message file was last changed; none for the stock text or
  // standard input.
  std::optional<std::time_t> message_time;
  // For a format that takes rows: how many from the first with text (all
  // without).
  std::optional<int> rows;
  // For a format with a SAUCE record: its title (without it, the first row
  // with text), author and group, in code page 437.
  std::optional<std::string> title;
  std::string author, group;
  // Where the web page to fill in lies: the program knows where it was
  // built or installed.
  std::function<std::string()> page_source;
  Progress* progress = &no_progress;
};

struct Format {
  const char* extension;  // lower case, with its dot; --format names it without
  Frames frames;
  bool picture;  // an image file, for one frame as well
  bool scales;   // --scale applies
  Lossless lossless;
  // Its lines in --help; {name} stands for a fact that --help fills in.
  const char* help;
  // Writes request.output all or nothing. Throws process::Error: an
  // atomic_file::WriteError, or a cli::UsageError for what this build
  // cannot write.
  void (*write)(const Request& request);
  bool numbered = false;                // one file a frame, named as NumberedName says
  bool text = false;                    // text, which a terminal may show
  bool takes_language = false;          // --lang applies
  bool takes_rows = false;              // --rows applies
  bool takes_sauce = false;             // --title, --author and --group apply
  const char* no_frame = nullptr;       // with Frames::none: why it takes no frame
  const char* lossless_kind = nullptr;  // with Lossless::required: what it is, "FFV1 without loss"
  // The most frames of a range, where the file's counts and times (or the
  // arithmetic that works them out) end.
  std::int64_t most_frames = std::numeric_limits<std::int64_t>::max();
};

// Every format, in the order of --help; a numbered format after the one of
// the same extension.
std::span<const Format* const> all();

}  // namespace formats
