// SPDX-License-Identifier: MIT
// advert-export -o NAME.ans and -o NAME.utf8ans: the screen after a frame as
// ANSI art (ansi_file.h), the .ans with its SAUCE record (sauce.h).
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"
#include "frontends/formats/ansi_file.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "frontends/formats/sauce.h"

namespace formats {

namespace {

ansi_file::Sauce sauce_of(const Request& request) {
  ansi_file::Sauce fields;
  fields.title = request.title;
  fields.author = request.author;
  fields.group = request.group;
  // The text file's date, or for the stock text (and standard input) the build's.
  fields.date = request.message_time ? sauce::date_of(*request.message_time) : ADVERT_BUILD_DATE;
  return fields;
}

std::string ans_bytes(const Request& request, const ansi_file::Screen& screen, ansi_art::Rows rows) {
  return ansi_file::ans(screen, rows, sauce_of(request));
}

std::string utf8ans_bytes(const Request&, const ansi_file::Screen& screen, ansi_art::Rows rows) {
  return ansi_file::utf8ans(screen, rows);
}

// The bytes that `bytes` makes of the screen after the request's frame, into
// the output all or nothing; nothing is written when they cannot be made.
template <auto bytes>
void write(const Request& request) {
  std::string made;
  const auto screen = std::make_unique<ansi_file::Screen>();
  run_frames(request.first, request.first, [&](std::int64_t, const pc::Machine& machine) {
    ansi_file::take(machine, *screen);
    ansi_art::Rows rows;
    try {
      rows = ansi_file::rows_of(*screen, request.rows);
    } catch (const ansi_file::TooFewRows& refused) {
      throw cli::UsageError(refused.what());
    }
    made = bytes(request, *screen, rows);
  });
  atomic_file::AtomicFile file(request.output);
  if (std::fwrite(made.data(), 1, made.size(), file.stream()) != made.size()) file.fail(std::strerror(errno));
  file.commit();
}

}  // namespace

extern const Format ans_format{
    .extension = ".ans",
    .frames = Frames::one,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "ANSI art of the screen after frame N, as boards show adverts:\n"
        "code page 437, the 16 ANSI colours, a SAUCE record",
    .write = write<ans_bytes>,
    .takes_rows = true,
    .takes_sauce = true,
};

extern const Format utf8ans_format{
    .extension = ".utf8ans",
    .frames = Frames::one,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "the same picture for a UTF-8 terminal, in the screen's own\n"
        "colours (24-bit), without SAUCE: cat FILE.utf8ans",
    .write = write<utf8ans_bytes>,
    .text = true,
    .takes_rows = true,
};

}  // namespace formats
