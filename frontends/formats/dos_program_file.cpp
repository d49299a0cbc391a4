// SPDX-License-Identifier: MIT
// advert-export -o NAME.COM: the patched program written to its file, and
// the format's row (the patch is dos_program.cpp's, which the maker's module
// compiles too).
#include <cstdio>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/dos_program.h"
#include "frontends/formats/format.h"

namespace formats {

void write_dos_program(const std::string& path, const message_file::Message& message, const DosImage& image) {
  std::vector<std::uint8_t> program;
  try {
    program = dos_program(message, image);
  } catch (const atomic_file::WriteError& error) {
    throw atomic_file::WriteError("cannot write " + path + ": " + error.what());
  }
  atomic_file::AtomicFile file(path);
  if (std::fwrite(program.data(), 1, program.size(), file.stream()) != program.size()) file.fail("write failed");
  file.commit();
}

namespace {

void write_program(const Request& request) { write_dos_program(request.output, request.message); }

}  // namespace

extern const Format dos_program_format{
    .extension = ".com",
    .frames = Frames::none,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "the DOS program: this build's ADVERT.COM, the text of\n"
        "--message in place of its own (where the build made one)",
    .write = write_program,
    .no_frame = "it is the whole program, which runs every frame itself",
};

}  // namespace formats
