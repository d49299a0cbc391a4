// SPDX-License-Identifier: MIT
// The screen saver's one setting, kept for the current user in the
// registry: HKEY_CURRENT_USER\Software\advert, value BoardTextFile (REG_SZ),
// the board's own text file that the screen saver shows; none, the stock text.
#pragma once

#include <optional>
#include <string>

namespace win32 {

inline constexpr wchar_t settings_key[] = L"Software\\advert";
inline constexpr wchar_t board_file_value[] = L"BoardTextFile";

// The file stored, or none (nothing stored, or an empty value).
std::optional<std::wstring> stored_board_file();

// Stores `path`, or with none removes the value; whether it was done.
bool store_board_file(const std::optional<std::wstring>& path);

}  // namespace win32
