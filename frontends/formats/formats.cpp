// SPDX-License-Identifier: MIT
// The table of advert-export's formats. A new format is a file of this
// folder that defines its Format, and a line here.
#include <cstdio>

#include "frontends/formats/format.h"

namespace formats {

extern const Format png_format;
extern const Format png_series_format;
extern const Format gif_format;
extern const Format webp_format;
extern const Format mp4_format;
extern const Format webm_format;
extern const Format mkv_format;
extern const Format y4m_format;
extern const Format planes_format;
extern const Format text_format;
extern const Format ans_format;
extern const Format utf8ans_format;
extern const Format dos_program_format;
extern const Format web_page_format;

namespace {

constexpr const Format* table[] = {
    &png_format,          //
    &png_series_format,   //
    &gif_format,          //
    &webp_format,         //
    &mp4_format,          //
    &webm_format,         //
    &mkv_format,          //
    &y4m_format,          //
    &planes_format,       //
    &text_format,         //
    &ans_format,          //
    &utf8ans_format,      //
    &dos_program_format,  //
    &web_page_format,     //
};

}  // namespace

std::span<const Format* const> all() { return table; }

std::string NumberedName::operator()(std::int64_t frame) const {
  char number[32];
  std::snprintf(number, sizeof number, "%0*lld", digits, static_cast<long long>(frame));
  return before + number + after;
}

}  // namespace formats
