// SPDX-License-Identifier: MIT
// The maker's side in WebAssembly (maker.html, maker.js): the board's text
// checked by the reader that --message uses, and the files made from it by
// the code that advert-export writes them with (the DOS program of this
// build with the text in place of its own, the web page filled in), so that
// the page and the command line write the same bytes. The ANSI art files
// are made of the screen that the page's module hands over (ansi_file.h),
// as advert-export makes them of its own.
//
// The page writes its input into the buffer that maker_input() gives; each
// call leaves its result (a file's bytes or a refusal's words) where
// maker_output() points, maker_output_length() bytes long.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <string_view>

#include "frontends/formats/ansi_file.h"
#include "frontends/formats/dos_image.h"
#include "frontends/formats/dos_program.h"
#include "frontends/formats/web_page.h"
#include "frontends/message_file/message_file.h"

namespace {

// What the refusals call the text: the page shows them without it, from
// "LINE:COLUMN:" on.
constexpr std::string_view file_name = "text";

std::string input;
std::string output;
message_file::Message message = message_file::stock();
formats::ansi_file::Screen ansi_screen;

std::string text_of(const message_file::Message& laid_out) {
  std::vector<std::string> lines = message_file::rows(laid_out);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

}  // namespace

extern "C" {

// Room for `length` bytes of input.
EMSCRIPTEN_KEEPALIVE char* maker_input(int length) {
  input.assign(static_cast<std::size_t>(length), '\0');
  return input.data();
}
EMSCRIPTEN_KEEPALIVE const char* maker_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int maker_output_length() { return static_cast<int>(output.size()); }

// Reads the input as a board's text file, in code page 437 when `cp437`
// (else UTF-8). True: it is the text from now on, and the output is the
// text as the reader takes it (its rows, one a line, UTF-8). False: the
// output is the refusal, from its line and column on.
EMSCRIPTEN_KEEPALIVE int maker_check(int cp437) {
  try {
    message = message_file::parse(input, std::string(file_name),
                                  cp437 ? message_file::Encoding::cp437 : message_file::Encoding::utf8);
    output = text_of(message);
    return true;
  } catch (const message_file::Refused& refused) {
    std::string_view words = refused.what();
    if (words.starts_with(file_name) && words.substr(file_name.size()).starts_with(':'))
      words.remove_prefix(file_name.size() + 1);
    output = words;
    return false;
  }
}

// True when the input is not UTF-8, so that the reader takes it as code page 437.
EMSCRIPTEN_KEEPALIVE int maker_likely_cp437() {
  return message_file::likely_encoding(input) == message_file::Encoding::cp437;
}

// The input as text to edit, UTF-8: a file the reader refused, shown as it
// is read (in code page 437 when `cp437`, up to its end-of-file mark).
EMSCRIPTEN_KEEPALIVE void maker_decoded(int cp437) { output = cp437 ? message_file::utf8_of_cp437(input) : input; }

// The program's own text, as a text file.
EMSCRIPTEN_KEEPALIVE void maker_stock_text() { output = text_of(message_file::stock()); }

// The text's message: the bytes the page's module loads for the preview.
EMSCRIPTEN_KEEPALIVE void maker_message() { output.assign(message.begin(), message.end()); }

// The DOS program with the text, as advert-export -o NAME.COM writes it.
EMSCRIPTEN_KEEPALIVE void maker_program() {
  const std::vector<std::uint8_t> program = formats::dos_program(message, formats::embedded_dos_image());
  output.assign(program.begin(), program.end());
}

// True when the input is a language tag that --lang takes.
EMSCRIPTEN_KEEPALIVE int maker_is_language_tag() { return formats::web_page::is_language_tag(input); }

// The web page in the input filled in with the text, its language `tag`
// (`tag_length` bytes at the input's end; none when 0), as advert-export
// -o NAME.html [--lang TAG] writes it. False when the page is not one to
// fill in, or would grow over its limit.
EMSCRIPTEN_KEEPALIVE int maker_page(int tag_length) {
  const std::size_t page_length = input.size() - static_cast<std::size_t>(tag_length);
  std::optional<std::string> tag;
  if (tag_length > 0) tag = input.substr(page_length);
  try {
    output = formats::web_page::filled(std::string_view(input).substr(0, page_length), message,
                                       formats::web_page::language_of(message, tag));
  } catch (const formats::web_page::NotAPage&) {
    return false;
  }
  return output.size() <= formats::web_page::size_limit;
}

// Where the page writes the screen of the ANSI art files (the page's
// module's advert_screen), and how many bytes it takes.
EMSCRIPTEN_KEEPALIVE void* maker_screen() { return &ansi_screen; }
EMSCRIPTEN_KEEPALIVE int maker_screen_size() { return sizeof ansi_screen; }

// The .ans of the screen, as advert-export --frame N -o NAME.ans writes it,
// dated by the input (CCYYMMDD; empty: the build's date, as the stock text).
EMSCRIPTEN_KEEPALIVE void maker_ans() {
  formats::ansi_file::Sauce fields;
  fields.date = input.empty() ? ADVERT_BUILD_DATE : input;
  output = formats::ansi_file::ans(ansi_screen, {}, fields);
}

// The .utf8ans of the screen, as advert-export --frame N -o NAME.utf8ans writes it.
EMSCRIPTEN_KEEPALIVE void maker_utf8ans() { output = formats::ansi_file::utf8ans(ansi_screen, {}); }
}
