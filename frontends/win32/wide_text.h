// SPDX-License-Identifier: MIT
// Text between the program's own strings (UTF-8, or plain ASCII) and the
// UTF-16 that Windows' W calls take.
#pragma once

#include <string>

namespace win32 {

std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace win32
