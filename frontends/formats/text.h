// SPDX-License-Identifier: MIT
// The text on the screen, as the console shows it, in UTF-8.
#pragma once

#include <string>

#include "softpc/machine.h"

namespace formats {

// One line per console row, top to bottom, each ending in a line feed and
// without the blanks at its end; code page 437 turned into Unicode.
std::string screen_text(const pc::Machine& machine);

// screen_text() into `path`, all or nothing. Throws atomic_file::WriteError.
void write_text(const std::string& path, const pc::Machine& machine);

}  // namespace formats
