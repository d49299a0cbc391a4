// SPDX-License-Identifier: MIT
#include "frontends/export/options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/cp437.h"
#include "frontends/cli/command_line.h"
#include "frontends/formats/loop_timing.h"
#include "frontends/formats/sauce.h"
#include "frontends/formats/web_page.h"
#include "frontends/message_file/message_option.h"
#include "platform/screen.h"
#include "softpc/input_status.h"

namespace exporter {

namespace {

using cli::UsageError;

// The --scale handler compares a single character with '0' + largest_scale, so this must stay at 9
// or below.
constexpr int largest_scale = 8;
// The scale of a format that takes a range of frames alone, when --scale is absent; an explicit
// --scale 1 still wins.
constexpr int video_scale = 2;

using formats::Format;
using formats::Frames;
using formats::Lossless;

// The format that `extension` names and that `keep` keeps, if one does.
template <typename Keep>
const Format* find_format(Keep keep) {
  // The first match in the order of formats::all() wins. A numbered format can share its extension
  // with a plain one, so the callers that look up by extension also test `numbered`.
  for (const Format* format : formats::all())
    if (keep(*format)) return format;
  return nullptr;
}

// The extensions of the formats that `keep`, once each, as ".a, .b or .c".
template <typename Keep>
std::string extensions(Keep keep, const char* last_joint = " or ") {
  std::vector<std::string> names;
  // The list keeps the order of formats::all(). An extension shared by two formats is named once,
  // since the names are compared as strings.
  for (const Format* format : formats::all())
    if (keep(*format) && std::find(names.begin(), names.end(), format->extension) == names.end())
      names.push_back(format->extension);
  std::string text;
  // The first name gets no joint, so a single one stands alone: ".a", then ".a or .b", then ".a,
  // .b or .c".
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? last_joint : ", ") + names[i];
  return text;
}

// The formats' names for --format: their extensions without the dot.
std::string format_names() {
  std::string text = extensions([](const Format&) { return true; });
  // Every dot goes, not just the leading ones, so neither the joints nor the inside of an
  // extension may need one.
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

// Whether `path` ends in `extension`, in any case. Just the path's characters are lowered, so
// `extension` itself must be in lower case: "F.PNG" matches ".png".
bool has_extension(const std::string& path, const std::string& extension) {
  // Without this, stepping back from path.end() would go before the start of a short path.
  if (path.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A whole number >= 0 below 10^18; false if `text` is not one.
bool parse_count(const std::string& text, std::int64_t& value) {
  // Eighteen digits at most, leading zeros included, keep strtoll from overflowing and leave room
  // for sums such as last - first + 1. Signs and spaces are refused as non-digits, and `value` is
  // untouched on failure.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// The numbered name in `path`, if its last part holds a %.
std::optional<formats::NumberedName> parse_numbered(const std::string& path) {
  // Without a slash rfind gives npos, and adding 1 wraps it to 0, the start of the path. For
  // "out/f%04d.png" the name starts at 4. A % in a directory's name is left as it is.
  const std::size_t name_start = path.rfind('/') + 1;
  if (path.find('%', name_start) == std::string::npos) return std::nullopt;
  formats::NumberedName name;
  // Where literal text goes: into `before` until the frame number is met, into `after` from then
  // on. "f%04d.png" gives before "f", digits 4 and after ".png".
  std::string* part = &name.before;
  part->assign(path, 0, name_start);
  bool found = false;
  for (std::size_t i = name_start; i < path.size(); ++i) {
    if (path[i] != '%') {
      *part += path[i];
      continue;
    }
    std::size_t end = i + 1;
    if (end < path.size() && path[end] == '%') {
      *part += '%';
      // The loop's own ++i then steps past the second % of the pair.
      i = end;
      continue;
    }
    int digits = 0;
    // The width needs its leading zero: in "%04d" the 0 is skipped and 4 taken, while "%4d" stops
    // at the 4, which is not a d, and is refused below.
    if (end < path.size() && path[end] == '0') {
      ++end;
      if (end < path.size() && path[end] >= '1' && path[end] <= '9') digits = path[end++] - '0';
    }
    // The length is tested first, so a path that ends in a bare % is refused without reading past
    // its end. `found` makes a second frame number an error.
    if (end >= path.size() || path[end] != 'd' || found)
      throw UsageError("'" + path + "' must hold one frame number, %d or %0Nd with N from 1 to 9 (and %% for a %)");
    found = true;
    name.digits = digits;
    part = &name.after;
    i = end;
  }
  // Each % was half of a %%, so the name holds no frame number and the output is no series.
  if (!found) return std::nullopt;
  return name;
}

// The command line as given, before the options are checked against each other.
struct Given {
  ExportOptions::Action action = ExportOptions::Action::run;
  // Counted rather than flagged, so that --frame 1 --frame 2 is refused just as --frame with
  // --loop is. The handlers overwrite first and last each time, which does no harm because
  // parse_options throws when the count passes 1.
  int selections = 0;  // --frame, --frames and --loop given
  std::int64_t first = 0, last = 0;
  std::string range;  // --frames's value, as given
  bool animated = false;
  // An empty optional means the option was not given. The handlers use that to refuse a
  // repetition, and parse_options to refuse an option that the format does not take.
  std::optional<int> scale;
  bool lossless = false;
  std::optional<std::string> output;
  const Format* format = nullptr;  // --format's
  std::optional<std::string> message;
  std::optional<message_file::Encoding> message_encoding;
  std::optional<std::string> lang;
  std::optional<int> rows;
  // Kept as typed; parse_options converts them with sauce_field once the format is known to take
  // them.
  std::optional<std::string> title, author, group;
};

// A SAUCE field from the command line: UTF-8 turned into code page 437,
// printable characters alone; cut to `size` characters.
std::string sauce_field(const char* option, const std::string& text, std::size_t size) {
  std::string bytes;
  // Each round takes one UTF-8 character off the front; a decoded length of 0 marks bytes that
  // cannot be decoded, and stopping there also keeps the loop from standing still.
  for (std::string_view rest = text; !rest.empty();) {
    const charset::Decoded c = charset::decode_utf8(rest);
    if (c.length == 0) throw UsageError(std::string(option) + " takes UTF-8 text");
    const int byte = charset::cp437_byte(c.value);
    // A negative result falls under the first test too. Bytes from 0x80 up are kept.
    if (byte < 0x20 || byte == 0x7F) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.value));
      throw UsageError(std::string(option) + " takes code page 437's printable characters, not " + code);
    }
    bytes += static_cast<char>(byte);
    rest.remove_prefix(c.length);
  }
  // One character has become one byte, so cutting bytes cuts whole characters. The cut comes last:
  // a character that is refused is reported even if it stands beyond `size`.
  return bytes.substr(0, size);
}

// In --help, {name} stands for a fact named in the code; see usage_text.
constexpr cli::Row<Given> options[] = {
    {{"frame", 0, "N", "the screen after frame N (0 = after start-up, 1 = the first\nanimation step)", false},
     [](Given& given, const char* value) {
       const std::string text = value;
       // Tested apart from parse_count to give a message of its own: past this line the text is
       // all digits, so parse_count can fail on its length alone, as with a number of 19 digits.
       if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
         throw UsageError("--frame takes a whole number >= 0, not '" + text + "'");
       if (!parse_count(text, given.first)) throw UsageError("--frame " + text + " is too large");
       given.last = given.first;
       given.animated = false;
       ++given.selections;
     }},
    {{"frames", 0, "A-B", "frames A to B (0 <= A <= B)", false},
     [](Given& given, const char* value) {
       const std::string text = value;
       const std::size_t dash = text.find('-');
       // The split is at the first dash: "-5" fails on its empty first half and "3-5-7" on its
       // second half, "5-7". The comparison comes last because it needs both numbers parsed.
       if (dash == std::string::npos || !parse_count(text.substr(0, dash), given.first) ||
           !parse_count(text.substr(dash + 1), given.last) || given.first > given.last)
         throw UsageError("--frames takes A-B, whole numbers with 0 <= A <= B, not '" + text + "'");
       // Quoted by parse_options if the range turns out longer than the format allows, which
       // cannot be told before the format is known.
       given.range = text;
       given.animated = true;
       ++given.selections;
     }},
    {{"loop", 0, nullptr,
      "frames {loop_first} to {loop_last}: one period of the animation, {loop_seconds} s,\n"
      "whose end joins its start without a jump",
      false},
     [](Given& given, const char*) {
       given.first = formats::loop_first_frame;
       given.last = formats::loop_last_frame;
       given.animated = true;
       ++given.selections;
     }},
    {{"scale", 0, "K",
      "draw each pixel as a K x K square, K from 1 to {largest_scale} (default 1;\n"
      "{video_scale} for video, where 1 blurs the colours)",
      false},
     [](Given& given, const char* value) {
       const std::string text = value;
       if (given.scale) throw UsageError("--scale is given twice");
       // One character is all a scale can be, so "08" and "1.5" are refused by their length and
       // '9' by the upper bound.
       if (text.size() != 1 || text[0] < '1' || text[0] > '0' + largest_scale)
         throw UsageError("--scale takes a whole number from 1 to " + std::to_string(largest_scale) + ", not '" + text +
                          "'");
       given.scale = text[0] - '0';
     }},
    {{"lossless", 0, nullptr, "video without loss ({lossless_formats})", false},
     [](Given& given, const char*) { given.lossless = true; }},
    {{"format", 0, "FMT",
      "the output's format, whatever FILE is named: one of\n"
      "{format_names};\n"
      "with it, -o - writes to standard output",
      false},
     [](Given& given, const char* value) {
       if (given.format) throw UsageError("--format is given twice");
       const std::string name = std::string(".") + value;
       // has_extension compares the ending in any case, and the equal length makes it the whole
       // name: "PNG" finds ".png", while "tar.png" does not. Numbered formats are passed over, as
       // a frame number in the output's name selects those later.
       given.format = find_format([&](const Format& format) {
         return !format.numbered && name.size() > 1 && has_extension(name, format.extension) &&
                name.size() == std::strlen(format.extension);
       });
       if (!given.format) throw UsageError("--format takes " + format_names() + ", not '" + value + "'");
     }},
    {{"output", 'o', "FILE", "the output file; - for standard output (with --format)", false},
     [](Given& given, const char* value) {
       if (given.output) throw UsageError("-o is given twice: one output a run");
       if (*value == '\0') throw UsageError("-o needs a file name");
       // "-" is accepted here without a look at --format, which may still follow on the command
       // line; parse_options checks the two together.
       given.output = value;
     }},
    message_file::option_row<Given>,
    message_file::encoding_row<Given>,
    {{"lang", 0, "TAG",
      "with .html, the text's language for screen readers, a\n"
      "language tag such as fi or en-GB (default: fi for the\n"
      "program's own text, none for another)",
      false},
     [](Given& given, const char* value) {
       if (given.lang) throw UsageError("--lang is given twice");
       // The tag's form is checked as it is read; whether the format takes a language has to wait
       // for parse_options.
       if (!formats::web_page::is_language_tag(value))
         throw UsageError(std::string("--lang takes a language tag such as fi, en-GB or sv-FI, not '") + value + "'");
       given.lang = value;
     }},
    {{"rows", 0, "N",
      "with {rows_formats}, the N rows from the first with text\n"
      "(default: all {text_rows}; boards' callers mostly see 25)",
      false},
     [](Given& given, const char* value) {
       const std::string text = value;
       if (given.rows) throw UsageError("--rows is given twice");
       // Parsed as 64 bits and checked against the range before it is narrowed to int, so a huge
       // number is refused instead of wrapping round.
       std::int64_t rows = 0;
       if (!parse_count(text, rows) || rows < 1 || rows > screen::text_rows)
         throw UsageError("--rows takes a whole number from 1 to " + std::to_string(screen::text_rows) + ", not '" +
                          text + "'");
       given.rows = static_cast<int>(rows);
     }},
    {{"title", 0, "TEXT",
      "with {sauce_formats}, the SAUCE record's title, cut to {title_size}\n"
      "characters (default: the first row with text)",
      false},
     [](Given& given, const char* value) {
       if (given.title) throw UsageError("--title is given twice");
       given.title = value;
     }},
    {{"author", 0, "NAME", "with {sauce_formats}, the SAUCE record's author, cut to {author_size}", false},
     [](Given& given, const char* value) {
       if (given.author) throw UsageError("--author is given twice");
       given.author = value;
     }},
    {{"group", 0, "NAME", "with {sauce_formats}, the SAUCE record's group, cut to {group_size}", false},
     [](Given& given, const char* value) {
       if (given.group) throw UsageError("--group is given twice");
       given.group = value;
     }},
    {{"help", 'h', nullptr, "this text", true},
     [](Given& given, const char*) { given.action = ExportOptions::Action::help; }},
    {{"version", 0, nullptr, "the program's version", true},
     [](Given& given, const char*) { given.action = ExportOptions::Action::version; }},
};

// `text` with each line longer than 79 columns (where a fact made it so)
// broken after its last comma that fits, the rest indented as the line is.
std::string within_columns(const std::string& text) {
  constexpr std::size_t columns = 79;
  std::string out;
  // A final newline in `text` adds no blank line, and a last line without one gains it.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    // An empty or blank line has no first non-space; its own length is the indent then.
    const std::string indent(std::min(line.find_first_not_of(' '), line.size()), ' ');
    while (line.size() > columns) {
      // The comma may be at index 78 at the latest, so the piece kept with it is at most 79
      // characters. A line of 100 with its comma at 70 gives a piece of 71 and leaves the indent
      // and 28 more.
      const std::size_t comma = line.rfind(", ", columns - 1);
      // With no comma to break at, the line stays too long. Otherwise the comma lies past the
      // indent, so each round shortens the line by two characters or more and the loop ends.
      if (comma == std::string::npos || comma < indent.size()) break;
      out += line.substr(0, comma + 1) + "\n";
      line = indent + line.substr(comma + 2);
    }
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

// The handlers first collect everything in `given`, each checking its own value; the checks
// between options follow here, so the order of the options on the command line does not matter.
// The format is settled before the rest, since nearly all of the later checks ask what it takes.
ExportOptions parse_options(int argc, char* const* argv) {
  Given given;
  cli::parse(argc, argv, options, cli::Spelling::gnu, given);
  ExportOptions chosen;
  chosen.action = given.action;
  // Returns before -o is demanded, so that --help works by itself. The other fields keep their
  // defaults, and a caller must look at `action` before it uses `format`. A bad option standing
  // before --help has already thrown.
  if (given.action != ExportOptions::Action::run) return chosen;

  if (!given.output) throw UsageError("-o FILE is required");
  chosen.output = *given.output;
  const Format* found = given.format;
  if (!found && chosen.output == "-")
    throw UsageError("-o - writes to standard output in the format that --format names: add --format FMT");
  // --format goes before the extension. Numbered formats are left out, so that a plain name never
  // ends up with one.
  if (!found)
    found = find_format(
        [&](const Format& format) { return !format.numbered && has_extension(chosen.output, format.extension); });
  if (!found)
    throw UsageError("cannot tell the format of '" + chosen.output + "': use " +
                     extensions([](const Format&) { return true; }));
  // A name with a frame number in it: the numbered format of its extension.
  if (const Format* numbered = find_format([&](const Format& format) {
        // string_view makes this a comparison of the characters; two plain pointers would be
        // compared by address. The extension is that of the format found, so --format also works
        // with a numbered name that ends in something else.
        return format.numbered && format.extension == std::string_view(found->extension);
      })) {
    // Asked just when the extension has a numbered format: for the others a % in the name is an
    // ordinary character. A malformed frame number throws; a name without one keeps the plain
    // format.
    if (std::optional<formats::NumberedName> name = parse_numbered(chosen.output)) {
      chosen.numbered = *name;
      found = numbered;
    }
  }
  // Bound after the possible switch to the numbered format, so every check below applies to the
  // one that will write.
  const Format& format = *found;
  chosen.format = found;

  // A format without frames must have no selection and any other at least one; together with the
  // next check that leaves exactly one where frames are taken.
  if (format.frames == Frames::none) {
    if (given.selections > 0)
      throw UsageError(std::string("a ") + format.extension + " output takes no frame: " + format.no_frame);
  } else if (given.selections == 0) {
    throw UsageError("one of --frame, --frames or --loop is required");
  }
  if (given.selections > 1) throw UsageError("give only one of --frame, --frames and --loop");
  if (given.animated && format.frames == Frames::one)
    throw UsageError("--frames and --loop write many frames: use " +
                     extensions(
                         [](const Format& other) {
                           // A numbered format that takes either is left out, because its
                           // extension alone would not select it; the message names the f%04d.png
                           // form instead.
                           return other.frames == Frames::range || (other.frames == Frames::either && !other.numbered);
                         },
                         ", ") +
                     " or a numbered .png such as f%04d.png");
  if (!given.animated && format.frames == Frames::range)
    throw UsageError("a video needs --frames A-B or --loop, not --frame N: use " +
                     extensions([](const Format& other) { return other.picture; }) + " for one picture");
  // Both ends count: 0-99 is 100 frames. A single frame is not held against the limit.
  if (const std::int64_t count = given.last - given.first + 1; given.animated && count > format.most_frames)
    throw UsageError("--frames " + given.range + " is " + std::to_string(count) + " frames: a " + format.extension +
                     " output takes at most " + std::to_string(format.most_frames));
  if (given.scale && !format.scales)
    throw UsageError(std::string("--scale does not apply to ") + format.extension + " output");
  // Lossless has a middle state besides `no` and `required`: such a format passes both tests, with
  // the option or without it.
  if (given.lossless && format.lossless == Lossless::no)
    throw UsageError("--lossless applies to " +
                     extensions([](const Format& other) { return other.lossless != Lossless::no; }, " and ") +
                     " video (the other formats are lossless or lossy by nature)");
  if (!given.lossless && format.lossless == Lossless::required)
    throw UsageError(std::string("a ") + format.extension + " output is " + format.lossless_kind + ": add --lossless");

  if (given.lang && !format.takes_language)
    throw UsageError("--lang applies to " + extensions([](const Format& other) { return other.takes_language; }) +
                     " output alone");
  if (given.rows && !format.takes_rows)
    throw UsageError("--rows applies to " + extensions([](const Format& other) { return other.takes_rows; }) +
                     " output alone");
  // Each pair deduces to the same type, a const char* and a pointer, which the braced list needs.
  // `*field` asks whether the option was given, so an empty title counts as given too.
  for (const auto& [name, field] :
       {std::pair{"--title", &given.title}, std::pair{"--author", &given.author}, std::pair{"--group", &given.group}})
    if (*field && !format.takes_sauce)
      throw UsageError(std::string(name) + " applies to " +
                       extensions([](const Format& other) { return other.takes_sauce; }) +
                       " output alone, for its SAUCE record");
  chosen.rows = given.rows;
  // Converted after the check above, so that a format without a SAUCE record is reported before
  // any fault in the text. Without the option the field keeps its default.
  if (given.title) chosen.title = sauce_field("--title", *given.title, formats::sauce::title_size);
  if (given.author) chosen.author = sauce_field("--author", *given.author, formats::sauce::author_size);
  if (given.group) chosen.group = sauce_field("--group", *given.group, formats::sauce::group_size);

  chosen.first = given.first;
  chosen.last = given.last;
  chosen.animated = given.animated;
  // For a format that does not scale, `given.scale` is empty by now and the result is 1.
  chosen.scale = given.scale.value_or(format.frames == Frames::range ? video_scale : 1);
  chosen.lossless = given.lossless;
  // The message file is not opened here: main passes the options on to message_file::load_given.
  chosen.message = given.message;
  chosen.message_encoding = given.message_encoding;
  chosen.lang = given.lang;
  return chosen;
}

// The text is put together with its {name} marks in place, the marks are then replaced, and the
// lines are broken last, because a replacement can make a line longer.
std::string usage_text() {
  std::string text =
      "usage: advert-export (--frame N | --frames A-B | --loop) [--scale K]\n"
      "                     [--lossless] [--format FMT] [--message FILE] -o FILE\n"
      "       advert-export [--message FILE] --frame N [--rows N] [--title TEXT]\n"
      "                     [--author NAME] [--group NAME] -o FILE.ans\n"
      "       advert-export [--message FILE] -o FILE.txt\n"
      "       advert-export [--message FILE] -o FILE.com\n"
      "       advert-export [--message FILE] [--lang TAG] -o FILE.html\n"
      "       advert-export --help | --version\n"
      "\n"
      "Runs the advertisement headless and writes what was on the screen to FILE,\n"
      "in the format that FILE's extension names (in any case) or --format FMT:\n";
  for (const Format* format : formats::all()) {
    std::string head = std::string(format->numbered ? "  NAME%04d" : "  FILE") + format->extension;
    const std::string help = format->help;
    // `<=` lets an empty help text still print its head on a line.
    for (std::size_t start = 0; start <= help.size();) {
      const std::size_t end = std::min(help.find('\n', start), help.size());
      // Pads the head to the help's column, and after the first line makes 15 spaces of the
      // emptied head. resize would also cut a longer head: "  NAME%04d" takes 10, so an extension
      // of four characters leaves one space.
      head.resize(15, ' ');
      text += head + help.substr(start, end - start) + "\n";
      head.clear();
      start = end + 1;
    }
  }
  // describe() lines up its columns by the heads, so marks inside the help texts do not disturb
  // the alignment.
  text += "\noptions:\n" + cli::describe(cli::options_of(options)) +
          "\n"
          "An option's value may also follow it after '=': --frame=300, --scale=2.\n" +
          message_file::refusals_help + "; nothing is written then.\n" +
          "From frame {loop_first} on the picture repeats every {loop_period} frames, so any frame,\n"
          "however late, is written at once.\n";
  // A mark used in any of the texts needs its row here; one without a row is printed as it stands.
  const std::pair<std::string, std::string> facts[] = {
      {"{loop_first}", std::to_string(formats::loop_first_frame)},
      {"{loop_last}", std::to_string(formats::loop_last_frame)},
      {"{loop_period}", std::to_string(formats::loop_period)},
      {"{loop_seconds}", formats::loop_seconds_text()},
      {"{largest_scale}", std::to_string(largest_scale)},
      {"{video_scale}", std::to_string(video_scale)},
      {"{format_names}", format_names()},
      {"{frames_per_second}", formats::frames_per_second_text()},
      {"{frame_rate}", formats::frame_rate_text()},
      {"{rows_formats}", extensions([](const Format& other) { return other.takes_rows; })},
      {"{sauce_formats}", extensions([](const Format& other) { return other.takes_sauce; })},
      {"{text_rows}", std::to_string(screen::text_rows)},
      {"{title_size}", std::to_string(formats::sauce::title_size)},
      {"{author_size}", std::to_string(formats::sauce::author_size)},
      {"{group_size}", std::to_string(formats::sauce::group_size)},
      {"{lossless_formats}", extensions([](const Format& other) { return other.lossless != Lossless::no; }, ", ")},
  };
  for (const auto& [name, value] : facts)
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  return within_columns(text);
}

}  // namespace exporter
