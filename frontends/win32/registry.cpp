// SPDX-License-Identifier: MIT
#include "frontends/win32/registry.h"

#include <windows.h>

namespace win32 {

// Reads, stores and removes one registry string for the current user. Reading asks for the size,
// then the text; if either call fails, nothing counts as stored.
std::optional<std::wstring> stored_board_file() {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, settings_key, board_file_value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes < sizeof(wchar_t))
    return std::nullopt;
  std::wstring path(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, settings_key, board_file_value, RRF_RT_REG_SZ, nullptr, path.data(), &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The size counted the terminator, which must not stay in the path.
  path.resize(wcsnlen(path.c_str(), path.size()));
  if (path.empty()) return std::nullopt;
  return path;
}

bool store_board_file(const std::optional<std::wstring>& path) {
  if (!path) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, settings_key, board_file_value);
    // A value already absent counts as removed.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  // The size is in bytes with the terminator: five characters make 12.
  return RegSetKeyValueW(HKEY_CURRENT_USER, settings_key, board_file_value, REG_SZ, path->c_str(),
                         static_cast<DWORD>((path->size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace win32
