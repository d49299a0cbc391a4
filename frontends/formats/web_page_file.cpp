// SPDX-License-Identifier: MIT
// advert-export -o NAME.html: the filled page written to its file, and the
// format's row (the filling is web_page.cpp's, which the maker's module
// compiles too).
#include <cstdio>
#include <fstream>
#include <iterator>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/format.h"
#include "frontends/formats/web_page.h"

namespace formats::web_page {

// Reads a built page, fills it with the message in memory and writes the result to another file.
// Reading, filling and the size check come before the output is opened, so a failure in them
// leaves the target path untouched. The format's row ties this to a request and settles the text's
// language on the way.
void write(const std::string& path, const std::string& source, const message_file::Message& message,
           const std::string& language) {
  std::ifstream in(source, std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A source that could not be opened has failbit without eofbit and stops here, before its empty
  // content is taken for a page without places.
  if (!in && !in.eof()) throw atomic_file::WriteError("cannot write " + path + ": cannot read the page " + source);
  std::string result;
  try {
    result = filled(page, message, language);
  } catch (const NotAPage& error) {
    // Thrown anew to name the source, since filled() knows just the page's text.
    throw NotAPage(source + " is not a page advert-export can fill in: " + error.what());
  }
  if (result.size() > size_limit)
    throw atomic_file::WriteError("cannot write " + path + ": with this text the page has " +
                                  std::to_string(result.size()) + " bytes, over its limit of " +
                                  std::to_string(size_limit));
  atomic_file::AtomicFile file(path);
  if (std::fwrite(result.data(), 1, result.size(), file.stream()) != result.size()) file.fail("write failed");
  file.commit();
}

}  // namespace formats::web_page

namespace formats {

extern const Format web_page_format{
    .extension = ".html",
    .frames = Frames::none,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "the web page in one file with the text of --message, from the\n"
        "page that scripts/setup.sh web builds",
    .write =
        [](const Request& request) {
          web_page::write(request.output, request.page_source(), request.message,
                          web_page::language_of(request.message, request.lang));
        },
    .takes_language = true,
    .no_frame = "it is the whole program, which runs every frame itself",
};

}  // namespace formats
