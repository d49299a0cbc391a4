// SPDX-License-Identifier: MIT
#include "frontends/win32/board_file.h"

#include <cstdio>

#include "frontends/win32/wide_text.h"

namespace win32 {

message_file::Message read_board_file(const std::wstring& path) {
  // The C runtime's narrow names are the system's code page, which may
  // not spell the file's name: opened by its UTF-16 name.
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  struct Closer {
    std::FILE* file;
    ~Closer() {
      if (file) std::fclose(file);
    }
  } closer{file};
  return message_file::read(file, narrow(path));
}

}  // namespace win32
