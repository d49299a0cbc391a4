// SPDX-License-Identifier: MIT
// The message's code page 437 bytes as UTF-8: printable ASCII as it is, 84h
// and 94h as the letters ä and ö, the only others it uses; any other byte
// shows as '?'. Written apart from the programs' own table.
#pragma once

#include <string>
#include <string_view>

namespace cp437_text {

inline std::string utf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x84)
      out += "\xc3\xa4";
    else if (b == 0x94)
      out += "\xc3\xb6";
    else if (b < 0x20 || b >= 0x7f)
      out += '?';
    else
      out += c;
  }
  return out;
}

}  // namespace cp437_text
