// SPDX-License-Identifier: MIT
// advert-export -o NAME.COM: the DOS program with a board's text, made by
// putting the text in place of the message of the ADVERT.COM that this build
// made. Nothing else of the program changes, so it keeps its size, its
// start-up check and its frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/formats/dos_image.h"
#include "frontends/message_file/message_file.h"

namespace formats {

// The program file of `image` with `message` in place of its own. Throws
// cli::UsageError for an empty image (the build has no DOS program to start
// from) and atomic_file::WriteError when the image does not hold the
// program's own message at its recorded place.
std::vector<std::uint8_t> dos_program(const message_file::Message& message, const DosImage& image);

// dos_program() into `path`, all or nothing.
void write_dos_program(const std::string& path, const message_file::Message& message,
                       const DosImage& image = embedded_dos_image());

}  // namespace formats
