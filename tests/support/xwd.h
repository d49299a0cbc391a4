// SPDX-License-Identifier: MIT
// Reads an X window dump (XWD version 7, ZPixmap), as xwd writes it, into
// RGB pixels. True colour pixels are taken through their masks, direct
// colour ones through the colour map, one channel at a time, and indexed ones
// through the colour map.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xwd {

struct Image {
  int width = 0, height = 0;
  // Size of the window the dump was taken of, and the dump's pixel size.
  int window_width = 0, window_height = 0;
  int bits_per_pixel = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

namespace detail {

inline std::uint32_t big_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline int lowest_bit(std::uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

}  // namespace detail

// The image of `file`; on a malformed file nothing, and `error` says why.
inline std::optional<Image> parse(const std::vector<std::uint8_t>& file, std::string& error) {
  using detail::big_endian32;
  using detail::lowest_bit;
  enum Field {
    header_size,
    file_version,
    pixmap_format,
    pixmap_depth,
    pixmap_width,
    pixmap_height,
    xoffset,
    byte_order,
    bitmap_unit,
    bitmap_bit_order,
    bitmap_pad,
    bits_per_pixel,
    bytes_per_line,
    visual_class,
    red_mask,
    green_mask,
    blue_mask,
    bits_per_rgb,
    colormap_entries,
    ncolors,
    window_width,
    window_height,
    field_count = 25
  };
  if (file.size() < 4 * field_count) return error = "too short for an XWD header", std::nullopt;
  std::array<std::uint32_t, field_count> h{};
  for (int i = 0; i < field_count; ++i) h[i] = big_endian32(&file[4 * i]);
  if (h[file_version] != 7 || h[pixmap_format] != 2) return error = "not a version 7 ZPixmap XWD file", std::nullopt;
  const std::uint32_t bpp = h[bits_per_pixel];
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return error = "unsupported " + std::to_string(bpp) + " bits per pixel", std::nullopt;

  constexpr std::size_t colour_size = 12;  // pixel, red, green, blue, flags, pad
  const std::size_t colours_at = h[header_size];
  const std::size_t pixels_at = colours_at + colour_size * h[ncolors];
  const std::size_t line = h[bytes_per_line];
  Image image;
  image.width = static_cast<int>(h[pixmap_width]);
  image.height = static_cast<int>(h[pixmap_height]);
  image.window_width = static_cast<int>(h[window_width]);
  image.window_height = static_cast<int>(h[window_height]);
  image.bits_per_pixel = static_cast<int>(bpp);
  if (line < image.width * bpp / 8 || file.size() < pixels_at + line * image.height)
    return error = "XWD file is truncated", std::nullopt;

  struct Colour {
    std::uint32_t pixel;
    std::uint8_t red, green, blue;
  };
  std::vector<Colour> colours;
  for (std::uint32_t i = 0; i < h[ncolors]; ++i) {
    const std::uint8_t* c = &file[colours_at + colour_size * i];
    colours.push_back({big_endian32(c), c[4], c[6], c[8]});  // high bytes of the 16-bit values
  }

  const std::array<std::uint32_t, 3> masks = {h[red_mask], h[green_mask], h[blue_mask]};
  const bool true_colour = h[visual_class] == 4;
  const bool direct_colour = h[visual_class] == 5;
  // Direct colour: per channel, the colour map entry that each field value picks.
  std::array<std::array<std::uint8_t, 256>, 3> channel_map{};
  if (direct_colour) {
    for (int k = 0; k < 3; ++k)
      for (const Colour& c : colours) {
        std::uint32_t index = (c.pixel & masks[k]) >> lowest_bit(masks[k]);
        if (index < 256) channel_map[k][index] = k == 0 ? c.red : k == 1 ? c.green : c.blue;
      }
  }

  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
  const std::size_t bytes = bpp / 8;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &file[pixels_at + line * y + bytes * x];
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < bytes; ++i)
        pixel |= std::uint32_t{p[h[byte_order] == 0 ? i : bytes - 1 - i]} << (8 * i);
      std::uint32_t rgb = 0;
      if (true_colour || direct_colour) {
        for (int k = 0; k < 3; ++k) {
          std::uint32_t field = (pixel & masks[k]) >> lowest_bit(masks[k]);
          std::uint32_t value;
          if (direct_colour) {
            value = field < 256 ? channel_map[k][field] : 0;
          } else {
            const std::uint32_t top = masks[k] >> lowest_bit(masks[k]);
            value = top ? field * 255 / top : 0;
          }
          rgb |= value << (16 - 8 * k);
        }
      } else {
        auto c =
            std::find_if(colours.begin(), colours.end(), [&](const Colour& colour) { return colour.pixel == pixel; });
        if (c != colours.end()) rgb = std::uint32_t{c->red} << 16 | std::uint32_t{c->green} << 8 | c->blue;
      }
      image.rgb[static_cast<std::size_t>(y) * image.width + x] = rgb;
    }
  return image;
}

}  // namespace xwd
