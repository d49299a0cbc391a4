// SPDX-License-Identifier: MIT
#include "frontends/formats/web_page.h"

#include <algorithm>
#include <array>
#include <vector>

#include "frontends/message_file/reader_text.h"

namespace formats::web_page {

namespace {

// The two places, each the start tag of the element that holds it. The
// element's content ends at the first "<" after its start tag: base64 and
// escaped text hold none.
constexpr std::string_view bytes_start = R"(<script id="message-bytes" type="application/octet-stream">)";
constexpr std::string_view text_start = R"(<div id="message")";
constexpr std::string_view lang_attribute = R"( lang=")";
// The choice of the page's texts: this, their language, and a quote.
constexpr std::string_view texts_start = R"(<div id="texts" data-lang=")";

// The language of the program's own text.
constexpr const char* stock_language = "fi";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_of(std::string_view s, bool (*test)(char)) { return std::all_of(s.begin(), s.end(), test); }
bool alphanumeric(char c) { return is_alpha(c) || is_digit(c); }
bool alpha_of(std::string_view s, std::size_t least, std::size_t most) {
  return s.size() >= least && s.size() <= most && all_of(s, is_alpha);
}
bool alphanumeric_of(std::string_view s, std::size_t least, std::size_t most) {
  return s.size() >= least && s.size() <= most && all_of(s, alphanumeric);
}

std::vector<std::string_view> subtags(std::string_view tag) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t dash = tag.find('-');
    parts.push_back(tag.substr(0, dash));
    if (dash == std::string_view::npos) return parts;
    tag.remove_prefix(dash + 1);
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The tags of RFC 5646 section 2.2.8 that the grammar below does not cover.
constexpr std::array<std::string_view, 17> irregular = {
    "en-GB-oed", "i-ami", "i-bnn", "i-default", "i-enochian", "i-hak",     "i-klingon", "i-lux",    "i-mingo",
    "i-navajo",  "i-pwn", "i-tao", "i-tay",     "i-tsu",      "sgn-BE-FR", "sgn-BE-NL", "sgn-CH-DE"};

// "x-" and one to eight characters a subtag, from `at` to the end.
bool private_use(const std::vector<std::string_view>& parts, std::size_t at) {
  if (at + 1 >= parts.size() || !equal_ignoring_case(parts[at], "x")) return false;
  for (std::size_t i = at + 1; i < parts.size(); ++i)
    if (!alphanumeric_of(parts[i], 1, 8)) return false;
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned value = 0;
    for (std::size_t k = 0; k < 3; ++k) value = value << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[value >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// Text as HTML text: a row such as <script> shows as those characters.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Where the element that `start` opens has its content: [begin, end).
std::pair<std::size_t, std::size_t> content_of(std::string_view page, std::string_view start) {
  const std::size_t at = page.find(start);
  if (at == std::string_view::npos || page.find(start, at + 1) != std::string_view::npos)
    throw NotAPage("its " + std::string(start) +
                   (at == std::string_view::npos ? "...> is missing" : "...> is there twice"));
  const std::size_t begin = page.find('>', at) + 1;
  const std::size_t end = page.find('<', begin);
  if (begin == 0 || end == std::string_view::npos) throw NotAPage("its " + std::string(start) + "...> does not end");
  return {begin, end};
}

}  // namespace

bool is_language_tag(std::string_view tag) {
  if (std::any_of(irregular.begin(), irregular.end(), [&](std::string_view t) { return equal_ignoring_case(t, tag); }))
    return true;
  const std::vector<std::string_view> parts = subtags(tag);
  if (private_use(parts, 0)) return true;
  std::size_t i = 0;
  // language: 2-3 letters and up to three extended subtags, or 4 to 8 letters
  if (alpha_of(parts[i], 2, 3)) {
    ++i;
    for (int extended = 0; extended < 3 && i < parts.size() && alpha_of(parts[i], 3, 3); ++extended) ++i;
  } else if (alpha_of(parts[i], 4, 8)) {
    ++i;
  } else {
    return false;
  }
  if (i < parts.size() && alpha_of(parts[i], 4, 4)) ++i;  // script
  if (i < parts.size() && (alpha_of(parts[i], 2, 2) || (parts[i].size() == 3 && all_of(parts[i], is_digit))))
    ++i;  // region
  // variants: 5 to 8 characters, or a digit and three characters
  while (i < parts.size() && (alphanumeric_of(parts[i], 5, 8) ||
                              (parts[i].size() == 4 && is_digit(parts[i][0]) && all_of(parts[i], alphanumeric))))
    ++i;
  // extensions: a singleton other than x, then subtags of 2 to 8 characters
  while (i < parts.size() && parts[i].size() == 1 && alphanumeric(parts[i][0]) && !equal_ignoring_case(parts[i], "x")) {
    std::size_t k = i + 1;
    while (k < parts.size() && alphanumeric_of(parts[k], 2, 8)) ++k;
    if (k == i + 1) return false;
    i = k;
  }
  return i == parts.size() || private_use(parts, i);
}

std::string language_of(const message_file::Message& message, const std::optional<std::string>& tag) {
  if (tag) return *tag;
  return message == message_file::stock() ? stock_language : "";
}

std::string texts_language(std::string_view language) {
  const bool finnish = equal_ignoring_case(language.substr(0, 2), "fi") && (language.size() == 2 || language[2] == '-');
  return finnish ? "fi" : "en";
}

std::string filled(std::string_view page, const message_file::Message& message, const std::string& language) {
  const auto [bytes_begin, bytes_end] = content_of(page, bytes_start);
  const auto [text_begin, text_end] = content_of(page, text_start);
  const std::size_t tag_begin = page.find(text_start);
  const std::size_t lang_begin = page.substr(0, text_begin).find(lang_attribute, tag_begin);
  if (lang_begin == std::string_view::npos)
    throw NotAPage("its " + std::string(text_start) + "...> has no lang attribute");
  const std::size_t value_begin = lang_begin + lang_attribute.size();
  const std::size_t value_end = page.find('"', value_begin);
  const std::size_t texts_at = page.find(texts_start);
  if (texts_at == std::string_view::npos || page.find(texts_start, texts_at + 1) != std::string_view::npos)
    throw NotAPage("its " + std::string(texts_start) +
                   (texts_at == std::string_view::npos ? "...\"> is missing" : "...\"> is there twice"));
  const std::size_t texts_begin = texts_at + texts_start.size();
  const std::size_t texts_end = page.find('"', texts_begin);
  if (texts_end == std::string_view::npos) throw NotAPage("its " + std::string(texts_start) + "...\"> does not end");

  // The places, front to back, each with what goes there.
  struct Place {
    std::size_t begin, end;
    std::string content;
  };
  std::vector<Place> places = {{bytes_begin, bytes_end, base64(std::string_view(message.data(), message.size()))},
                               {value_begin, value_end, language},
                               {text_begin, text_end, escaped(message_file::reader_text(message_file::rows(message)))},
                               {texts_begin, texts_end, texts_language(language)}};
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.begin < b.begin; });
  std::string out;
  std::size_t done = 0;
  for (const Place& place : places) {
    out.append(page.substr(done, place.begin - done));
    out += place.content;
    done = place.end;
  }
  out.append(page.substr(done));
  return out;
}

}  // namespace formats::web_page
