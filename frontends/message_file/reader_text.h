// SPDX-License-Identifier: MIT
// The text of a message for a page's readers (screen readers, search
// engines): the screen's rows from the first with text to the last, one a
// line. Header alone, so that the build machine's tool that writes the stock
// page's text (frontends/web/message_text.cpp) compiles it too, and
// advert-export's page (frontends/formats/web_page.cpp) says the same.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace message_file {

// `rows`: UTF-8, without trailing spaces, as rows() gives them.
inline std::string reader_text(const std::vector<std::string>& rows) {
  const auto first = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty(); });
  auto end = rows.end();
  while (end > first && end[-1].empty()) --end;
  std::string text;
  for (auto row = first; row != end; ++row) {
    if (row != first) text += '\n';
    text += *row;
  }
  return text;
}

}  // namespace message_file
