// SPDX-License-Identifier: MIT
// A board's own text file named as Windows names files, in UTF-16 (the
// settings dialog's choice, the registry's value), read by the same reader
// as --message's file.
#pragma once

#include <string>

#include "frontends/message_file/message_file.h"

namespace win32 {

// Throws message_file::Refused, whose words name the file in UTF-8.
message_file::Message read_board_file(const std::wstring& path);

}  // namespace win32
