// SPDX-License-Identifier: MIT
#include "frontends/formats/dos_program.h"

#include <algorithm>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"

namespace formats {

std::vector<std::uint8_t> dos_program(const message_file::Message& message, const DosImage& image) {
  if (image.bytes.empty())
    throw cli::UsageError(
        "this advert-export was built without ADVERT.COM (ADVERT_BUILD_DOS=OFF, as where g++ makes no 16-bit "
        "code), so it writes no .com");
  // The build checked the place; checked again, a stale or damaged build
  // refuses here instead of writing a program that prints something else.
  const message_file::Message stock = message_file::stock();
  const bool in_place = image.message_offset + stock.size() <= image.bytes.size() &&
                        std::equal(stock.begin(), stock.end(), image.bytes.begin() + image.message_offset,
                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  if (!in_place)
    throw atomic_file::WriteError("the embedded ADVERT.COM does not hold its message at byte " +
                                  std::to_string(image.message_offset) + ": this build of advert-export is faulty");
  std::vector<std::uint8_t> program(image.bytes.begin(), image.bytes.end());
  std::copy(message.begin(), message.end(), program.begin() + image.message_offset);
  return program;
}

}  // namespace formats
