// SPDX-License-Identifier: MIT
// The screen's bit-planes as a raw file.
#pragma once

#include <string>

#include "softpc/machine.h"

namespace formats {

// The four planes raw, 38,400 bytes each, plane 0 first, all or nothing like
// atomic_file::AtomicFile. Throws atomic_file::WriteError.
void write_planes(const std::string& path, const pc::Machine& machine);

}  // namespace formats
