// SPDX-License-Identifier: MIT
// advert-export -o NAME.html: the one-file web page (frontends/web) with a
// board's text. The page built by the web preset has two places for it,
// each an element that its id marks: <script id="message-bytes"> takes the
// message's bytes in base64, which the page's script loads into the program
// before it starts, and <div id="message"> the text for screen readers and
// its language. A third, <div id="texts" data-lang="...">, picks which of the
// page's sets of texts (its hints, its start button, its <noscript> line) the
// page speaks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/message_file/message_file.h"
#include "frontends/process/error.h"

namespace formats::web_page {

// The largest page, in bytes, that the web build accepts too.
inline constexpr std::size_t size_limit = ADVERT_WEB_SIZE_LIMIT;

// True when `tag` is a well-formed language tag (BCP 47, RFC 5646): fi,
// en-GB, sv-FI, zh-Hant-TW, es-419, x-private and the like.
bool is_language_tag(std::string_view tag);

// The language the page gives the text: `tag` when one is given, else fi for
// the program's own Finnish text and "" (unknown) for another.
std::string language_of(const message_file::Message& message, const std::optional<std::string>& tag);

// The set of texts that a page whose text is in `language` speaks: "fi" for
// Finnish (fi, fi-FI and the like) and "en" for any other or none.
std::string texts_language(std::string_view language);

// Thrown when a page lacks its places for the message, or holds one twice.
struct NotAPage : process::Error {
  using process::Error::Error;
};

// `page` with `message` in its places, the text escaped as text and marked
// as `language`, and the texts of texts_language(language). Throws NotAPage.
std::string filled(std::string_view page, const message_file::Message& message, const std::string& language);

// The page at `source`, filled, into `path`, all or nothing; nothing is
// written when the page would grow over size_limit. Throws atomic_file::WriteError, and
// NotAPage naming `source`.
void write(const std::string& path, const std::string& source, const message_file::Message& message,
           const std::string& language);

}  // namespace formats::web_page
